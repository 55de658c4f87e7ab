#pragma once
// The process-wide log: one line per entry, prefixed with the local date and time
// (YYYY/MM/DD HH:MM:SS). Until a file is opened, lines go to standard error.
#include <string>

namespace kramo::log {

// Opens the log file for appending (created 0600); false when it cannot be opened.
bool open(const std::string& path);
void close();
void line(const std::string& text);

}  // namespace kramo::log
