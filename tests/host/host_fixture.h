#pragma once
// A test with its own host on a fresh workspace folder.
#include <gtest/gtest.h>

#include "host_process.h"

namespace kramo::test {

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { host = HostProcess::start(dir.path()); }
  TempDir dir;
  std::unique_ptr<HostProcess> host;
};

}  // namespace kramo::test
