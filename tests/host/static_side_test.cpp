// The embedded client files as served by the static side.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace kramo::test {
namespace {

using Static = HostTest;

// An empty target, which is the prefix itself, and "index.html" must both return the file's exact
// bytes as HTML, with no Cache-Control value.
TEST_F(Static, ServesTheEmbeddedTreeWithItsTypes) {
  // The served bytes are those of web/index.html.
  std::string index = readFile(std::string(KRAMO_SOURCE_DIR) + "/web/index.html");
  // readFile gives an empty string when the file is missing, so without this floor an empty reply
  // could match an empty expectation.
  ASSERT_GT(index.size(), 20u);
  for (const char* target : {"", "index.html"}) {
    Response r = host->call("GET", target);
    EXPECT_EQ(r.status, 200) << target;
    EXPECT_EQ(r.body, index);
    EXPECT_EQ(r.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(r.header("Cache-Control"), "");
  }
  // Every module and script as JavaScript, whatever else the tree holds.
  for (const char* target : {"core.mjs", "vendor/jszip.min.js"}) {
    Response r = host->call("GET", target);
    EXPECT_EQ(r.status, 200) << target;
    // EXPECT_TRUE on the comparison keeps a mismatch from printing both whole files in the failure
    // message.
    EXPECT_TRUE(r.body == readFile(std::string(KRAMO_SOURCE_DIR) + "/web/" + target)) << target;
    EXPECT_EQ(r.header("Content-Type"), "text/javascript; charset=utf-8") << target;
  }
  // Unknown paths and wrong methods get plain-text error bodies rather than a file.
  EXPECT_EQ(host->call("GET", "no/such.mjs").body, "404 page not found\n");
  EXPECT_EQ(host->call("GET", "no/such.mjs").header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(host->call("POST", "core.mjs").body, "Method not allowed\n");
  // call() appends the target to the session prefix, so the dot segments try to climb out of the
  // served tree; a 404 is required.
  EXPECT_EQ(host->call("GET", "../../etc/passwd").status, 404);
  // A folder without its final slash is sent to the address with it.
  Response folder = host->call("GET", "vendor");
  // The redirect's Location is relative, "vendor/", so it resolves inside the same prefix.
  EXPECT_EQ(folder.status, 301);
  EXPECT_EQ(folder.header("Location"), "vendor/");

  // HEAD reports the full length in Content-Length but carries no body.
  Response head = host->call("HEAD", "index.html");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), std::to_string(index.size()));
  EXPECT_EQ(head.body, "");
}

// A matching If-None-Match tag gives 304 with no body; any other tag gets the full 200 reply.
TEST_F(Static, AnswersConditionalAndRangeRequests) {
  std::string index = readFile(std::string(KRAMO_SOURCE_DIR) + "/web/index.html");
  // At least 21 bytes, so the range 2-11 and the last five bytes both lie inside the file.
  ASSERT_GT(index.size(), 20u);
  Response full = host->call("GET", "index.html");
  std::string etag = full.header("ETag");
  ASSERT_FALSE(etag.empty());
  EXPECT_EQ(host->call("GET", "index.html", "", {{"If-None-Match", etag}}).status, 304);
  EXPECT_EQ(host->call("GET", "index.html", "", {{"If-None-Match", "\"other\""}}).status, 200);

  // Byte ranges are inclusive at both ends, so 2-11 is 10 bytes, index.substr(2, 10), and
  // Content-Range names the total size after the slash.
  Response part = host->call("GET", "index.html", "", {{"Range", "bytes=2-11"}});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, index.substr(2, 10));
  EXPECT_EQ(part.header("Content-Range"), "bytes 2-11/" + std::to_string(index.size()));
  // A suffix range "-5" gives the last five bytes; a start past the end cannot be satisfied and
  // gets 416.
  EXPECT_EQ(host->call("GET", "index.html", "", {{"Range", "bytes=-5"}}).body, index.substr(index.size() - 5));
  EXPECT_EQ(host->call("GET", "index.html", "", {{"Range", "bytes=999999999-"}}).status, 416);
  // A stale If-Range gets the whole file.
  EXPECT_EQ(host->call("GET", "index.html", "", {{"Range", "bytes=0-1"}, {"If-Range", "\"old\""}}).status, 200);
}

}  // namespace
}  // namespace kramo::test
