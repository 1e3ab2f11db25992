// What the server answers, over real loopback connections: static files, the
// Host and Origin rules, methods, the kit's routes and the save of overrides.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dwellbook/server/save_request.h"
#include "Dwellbook/server/static_files.h"
#include "Dwellbook/server/testing/loopback_client.h"
#include "Dwellbook/server/testing/server_fixture.h"

namespace server {
namespace {

using testing::Client;
using testing::parse_reply;
using testing::status_line;
using testing::ServerFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds a reply byte for byte in the order router's reply_head writes it (status line,
// Content-Type, Content-Length taken from the body's size, no-store, close, blank line) and then
// the body, so each comparison below also checks header order and the exact length; for example a
// body "forbidden" gives "Content-Length: 9".
std::string reply_text(int status, std::string_view reason, std::string_view type, std::string_view body) {
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\nContent-Type: " + std::string(type) +
         "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + std::string(body);
}

// The start page reply, with testing::kIndexHtml as its body: the answer expected both for "/" and
// for every path that names no file in the served folder.
const std::string kStartPage = reply_text(200, "OK", "text/html; charset=utf-8", testing::kIndexHtml);
// The plain-text refusals, with the bodies the router's text_reply gives them: 403 from the Host,
// Origin and Sec-Fetch checks, 405 for any method but GET outside the two POST routes, 404 for
// "/api/raw" or a folder, 400 for a head that is not well formed.
const std::string kForbidden = reply_text(403, "Forbidden", "text/plain", "forbidden");
const std::string kNotAllowed = reply_text(405, "Method Not Allowed", "text/plain", "method not allowed");
const std::string kNotFound = reply_text(404, "Not Found", "text/plain", "not found");
const std::string kBadRequest = reply_text(400, "Bad Request", "text/plain", "bad request");

// The client reads until the connection ends. kClosed shows the server closes after one reply, as
// its "Connection: close" says, and the bytes compared are all it sent.
TEST(Routes, StartPageIsTheWholeReplyAndTheConnectionCloses) {
  ServerFixture f;
  Client client(f.port());
  client.send("GET / HTTP/1.1\r\nHost: " + f.host() + "\r\n\r\n");
  const Client::Read read = client.read_all();
  EXPECT_EQ(read.bytes, kStartPage);
  EXPECT_EQ(read.end, Client::End::kClosed);
}

// The symlink lies inside the root and points at a file there, so it is served. Paths that would
// climb out of the folder, or that name a folder of its own through "//", get the start page
// rather than a 404, so the test cannot tell them apart from a missing file.
TEST(Routes, StaticFilesStayInTheServedFolder) {
  ServerFixture f;
  std::filesystem::create_symlink(f.root() / "app.js", f.root() / "link.js");
  struct Case {
    const char* target;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"/app.js", reply_text(200, "OK", "text/javascript", "console.log(1);")},
      {"/sub/page.txt", reply_text(200, "OK", "text/plain; charset=utf-8", "page")},
      {"/sub/../app.js?v=2", reply_text(200, "OK", "text/javascript", "console.log(1);")},
      {"/link.js", reply_text(200, "OK", "text/javascript", "console.log(1);")},
      {"/index.html", kStartPage},
      {"/no/such/file", kStartPage},  // every other path shows the start page
      {"/sub", kNotFound},            // a folder has no bytes
      {"/sub/", kNotFound},
      {"/../secret.txt", kStartPage},  // outside the folder: never served
      {"/sub/../../secret.txt", kStartPage},
      {"/..", kStartPage},
      {"//etc/passwd", kStartPage},  // a name is appended to the folder, never a path of its own
      {"/%2e%2e/secret.txt", kStartPage},  // nothing is percent-decoded
      {"?", kStartPage},
  };
  // f.request builds a GET head with the fixture's valid Host. The empty call list after the loop
  // shows that no static path reaches the kit.
  for (const Case& c : cases) {
    EXPECT_EQ(f.send(f.request("GET", c.target)), c.reply) << c.target;
  }
  EXPECT_THAT(f.calls(), IsEmpty());
}

// Without index.html the fallback has nothing to serve, so both "/" and an unknown path become 404
// rather than an empty 200.
TEST(Routes, MissingStartPageIsNotFound) {
  ServerFixture f;
  std::filesystem::remove(f.root() / "index.html");
  EXPECT_EQ(f.send(f.request("GET", "/")), kNotFound);
  EXPECT_EQ(f.send(f.request("GET", "/anything")), kNotFound);
}

TEST(Routes, ContentTypesByLowerCaseExtension) {
  const std::pair<const char*, const char*> rows[] = {
      {"html", "text/html; charset=utf-8"}, {"HTML", "text/html; charset=utf-8"}, {"js", "text/javascript"},
      {"css", "text/css"},     {"wasm", "application/wasm"},        {"json", "application/json"},
      {"webmanifest", "application/json"},  {"png", "image/png"},   {"Svg", "image/svg+xml"},
      {"ico", "image/x-icon"}, {"txt", "text/plain; charset=utf-8"}, {"map", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  // The rows hold "HTML" and "Svg", so the extension is matched without regard to case. An empty
  // or unknown extension becomes application/octet-stream.
  for (const auto& [extension, type] : rows) EXPECT_EQ(mime_type(extension), type) << extension;
  EXPECT_EQ(served_file("/srv/dist", "/"), "/srv/dist/index.html");
  // The explicit length 16 keeps the NUL and ".png" inside the string. The expected result shows
  // that nothing after the NUL changes the file served.
  EXPECT_EQ(served_file("/srv/dist", std::string("/index.html\0.png", 16)), "/srv/dist/index.html");
}

// Each case keeps a reference to its reply. This holds only because the constants it refers to
// live at namespace scope and outlive the vector.
TEST(Routes, HostAndOriginMustNameThisServer) {
  ServerFixture f;
  const std::string port = std::to_string(f.port());
  struct Case {
    std::string headers;  // the whole header block after the request line
    const std::string& reply;
  };
  const std::vector<Case> cases = {
      {"Host: localhost:" + port + "\r\n", kStartPage},
      {"Host: 127.0.0.1:" + port + "\r\n", kStartPage},
      {"HOST:   localhost:" + port + "  \r\n", kStartPage},  // names ignore case, values are trimmed
      {"Host: LOCALHOST:" + port + "\r\n", kForbidden},
      {"Host: localhost\r\n", kForbidden},
      {"", kForbidden},
      {"Host: localhost:" + port + "0\r\n", kForbidden},
      {"Host: evil.test:" + port + "\r\n", kForbidden},  // a name rebound to 127.0.0.1
      // Exactly one well-formed Host, and no line that readers could split in two ways.
      {"Host: evil.test\r\nHost: localhost:" + port + "\r\n", kBadRequest},
      {"Host: localhost:" + port + "\r\nHost: evil.test\r\n", kBadRequest},
      {"Host: localhost:" + port + "\r\nHost: localhost:" + port + "\r\n", kBadRequest},
      {":Host: localhost:" + port + "\r\n", kBadRequest},
      {"Host: localhost:" + port + "\xC2\xA0\r\n", kBadRequest},
      {"Host : localhost:" + port + "\r\n", kBadRequest},
      {"X-A: 1\nHost: evil.test\r\nHost: localhost:" + port + "\r\n", kBadRequest},
      {"Host: localhost:" + port + "\r\nX-A: 1\n\r\n", kBadRequest},
      {"Host: localhost:" + port + "\r\nX-A: \x01\r\n", kBadRequest},
      {"Host: localhost:" + port + "\r\nOrigin: http://localhost:" + port + "\r\n", kStartPage},
      {"Host: localhost:" + port + "\r\nOrigin: http://127.0.0.1:" + port + "\r\n", kStartPage},
      {"Host: localhost:" + port + "\r\nOrigin: null\r\n", kForbidden},
      {"Host: localhost:" + port + "\r\nOrigin: http://localhost:" + port + "0\r\n", kForbidden},
      {"Host: localhost:" + port + "\r\nOrigin: http://127.0.0.1:" + port + "/\r\n", kForbidden},
      {"Host: localhost:" + port + "\r\nOrigin: https://localhost:" + port + "\r\n", kForbidden},
      {"Host: localhost:" + port + "\r\nOrigin: http://evil.test\r\n", kForbidden},
      // What the browser says of a request's source counts even without an Origin.
      {"Host: localhost:" + port + "\r\nSec-Fetch-Site: same-origin\r\n", kStartPage},
      {"Host: localhost:" + port + "\r\nSec-Fetch-Site: none\r\n", kStartPage},
      {"Host: localhost:" + port + "\r\nSec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\n", kForbidden},
      {"Host: localhost:" + port + "\r\nSec-Fetch-Site: same-site\r\nSec-Fetch-Dest: image\r\n", kForbidden},
      {"Host: localhost:" + port + "\r\nSec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\n"
       "Sec-Fetch-Dest: iframe\r\n", kForbidden},
      {"Host: localhost:" + port + "\r\nSec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\n"
       "Sec-Fetch-Dest: document\r\n", kStartPage},  // a link followed into a tab of its own
  };
  // Each case's header block is closed with the blank line that ends the head.
  for (const Case& c : cases) {
    EXPECT_EQ(f.send("GET / HTTP/1.1\r\n" + c.headers + "\r\n"), c.reply) << c.headers;
  }
  // The kit is never asked for a refused request; and a link from another
  // site opens the panel's pages only, never the kit's paths.
  EXPECT_EQ(f.send("GET /api/events HTTP/1.1\r\nHost: localhost\r\n\r\n"), kForbidden);
  // These three headers make opens_tab true in the router. That lets a cross-site navigation reach
  // panel pages, but kit_path still refuses "/api/" and "/icon/" targets, whatever percent-escapes
  // they carry.
  const std::string navigation = "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n";
  for (const char* target : {"/api/meta?ids=a%0Ab", "/api/status", "/icon/mac%3Acom%2Ea"}) {
    EXPECT_EQ(f.send(f.request("GET", target, navigation)), kForbidden) << target;
  }
  EXPECT_EQ(f.send(f.request("GET", "/dashboard/week", navigation)), kStartPage);
  EXPECT_THAT(f.calls(), IsEmpty());
}

// The save path is checked before the method, so a GET to it is 403 and not 405. A POST is
// answered only on the two routes and only with "x-dwb: 1"; any other POST falls to the GET check
// and gets 405. Method names are compared exactly, so "get" and "HEAD" are refused. "GET" alone
// has no target, so request_line fails and the reply is 400; "\r\n\r\n" fails the same way.
TEST(Routes, MethodsAndTheStateChangingRoutes) {
  ServerFixture f;
  struct Case {
    std::string request;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {f.request("GET", "/api/overrides/save"), kForbidden},
      {f.request("POST", "/api/overrides/save", "", R"({"overrides":{}})"), kForbidden},
      {f.request("POST", "/api/overrides/save", "x-dwb: 2\r\n", R"({"overrides":{}})"), kForbidden},
      {f.request("POST", "/api/events", "x-dwb: 1\r\n"), kNotAllowed},
      {f.request("POST", "/api/system/restart-sync"), kNotAllowed},  // without x-dwb it is just a POST
      {f.request("OPTIONS", "/"), kNotAllowed},
      {f.request("HEAD", "/"), kNotAllowed},
      {f.request("get", "/"), kNotAllowed},
      {f.request("GET", "/api/raw"), kNotFound},
      {f.request("GET", "/api/raw?device=all&limit=10"), kNotFound},
      {"GET\r\nHost: " + f.host() + "\r\n\r\n", kBadRequest},
      {"\r\n\r\n", kBadRequest},
  };
  for (const Case& c : cases) EXPECT_EQ(f.send(c.request), c.reply) << c.request;
  EXPECT_THAT(f.calls(), IsEmpty());

  // The header here is "X-DWB", which works because header() compares names in lower case. The
  // fixture records the restart hook as "restart".
  EXPECT_EQ(f.send(f.request("POST", "/api/system/restart-sync", "X-DWB: 1\r\n")),
            reply_text(200, "OK", "application/json", R"({"ok":true})"));
  EXPECT_THAT(f.calls(), ElementsAre("restart"));
}

// f.answer sets the kit's reply for what follows. The events target reaches the kit unchanged,
// with both its escaped and raw colons, and binary bytes including a NUL come back with their
// exact length.
TEST(Routes, KitPathsPassThroughUnchanged) {
  ServerFixture f;
  f.answer({200, "application/json", R"([{"t":"2024-05-01T08:00:00Z","d":60,"id":"a"}])"});
  const std::string events = "/api/events?device=all&start=2024-05-01T00%3A00%3A00Z&end=2024-05-02T00:00:00Z";
  EXPECT_EQ(f.send(f.request("GET", events)),
            reply_text(200, "OK", "application/json", R"([{"t":"2024-05-01T08:00:00Z","d":60,"id":"a"}])"));
  f.answer({200, "image/png", std::string("\x89PNG\0\r\n", 7)});
  EXPECT_EQ(f.send(f.request("GET", "/icon/category/social")),
            reply_text(200, "OK", "image/png", std::string("\x89PNG\0\r\n", 7)));
  // The status reflects the streams as they are now: one collection first.
  f.answer({200, "application/json", "{}"});
  EXPECT_EQ(f.send(f.request("GET", "/api/status")), reply_text(200, "OK", "application/json", "{}"));
  // target_path drops the query, so "/api/status?x=1" still collects first. The call list shows
  // "collect" right before each status request.
  f.send(f.request("GET", "/api/status?x=1"));  // a query makes no other path
  EXPECT_THAT(f.calls(), ElementsAre("request " + events, "request /icon/category/social", "collect",
                                     "request /api/status", "collect", "request /api/status?x=1"));
}

TEST(Routes, OneMetaRequestNamesAtMostTheCapOfIds) {
  ServerFixture f;
  // Builds a meta target naming n keys "app0", "app1", … each followed by an encoded LF. `extra`
  // then appends more text after the last separator.
  auto ids = [](std::size_t n, std::string_view extra = "") {
    std::string text = "/api/meta?ids=";
    for (std::size_t i = 0; i < n; ++i) text += "app" + std::to_string(i) + "%0A";
    return text + std::string(extra);
  };
  const std::string too_many = reply_text(400, "Bad Request", "application/json", R"({"error":"too many ids"})");
  struct Case {
    std::string target;
    bool passes;
  };
  // kMaxMetaIds keys pass and one more fails, whether it comes as a full key or as the trailing
  // "more". Repeated keys and empty pieces add nothing, and a second "ids" parameter is not
  // counted, because meta_ids_in counts the way the kit parses.
  const Case cases[] = {
      {ids(kMaxMetaIds), true},
      {ids(kMaxMetaIds + 1), false},
      {ids(kMaxMetaIds, "more"), false},
      // Counted as the kit reads them: repeats and empty pieces are no keys,
      // and only the first "ids" counts.
      {ids(kMaxMetaIds, "app0%0A%0A%0Aapp1"), true},
      {ids(kMaxMetaIds, "&ids=x%0Ay"), true},
  };
  for (const Case& c : cases) {
    // Calls are cleared per case, so a refused case shows that the kit was never asked, and a
    // passing case shows that it got the target unchanged.
    f.clear_calls();
    const std::string reply = f.send(f.request("GET", c.target));
    if (c.passes) {
      EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK");
      EXPECT_THAT(f.calls(), ElementsAre("request " + c.target));
    } else {
      EXPECT_EQ(reply, too_many);
      EXPECT_THAT(f.calls(), IsEmpty());
    }
  }
}

// Kit statuses and bodies pass through as they are. reason_phrase gives "Error" for 500 and 502,
// and an empty body still gets "Content-Length: 0".
TEST(Routes, KitStatusesKeepTheirBodiesWithReasonError) {
  ServerFixture f;
  const std::pair<dwbkit::Reply, std::string> rows[] = {
      {{500, "application/json", R"({"error":"could not save"})"},
       reply_text(500, "Error", "application/json", R"({"error":"could not save"})")},
      {{502, "application/json", R"({"error":"store"})"}, reply_text(502, "Error", "application/json", R"({"error":"store"})")},
      {{400, "application/json", R"({"error":"bad start"})"},
       reply_text(400, "Bad Request", "application/json", R"({"error":"bad start"})")},
      {{404, "application/json", R"({"error":"not found"})"},
       reply_text(404, "Not Found", "application/json", R"({"error":"not found"})")},
      {{200, "application/json", ""}, reply_text(200, "OK", "application/json", "")},
  };
  for (const auto& [kit, reply] : rows) {
    f.answer(kit);
    EXPECT_EQ(f.send(f.request("GET", "/api/nothing")), reply);
  }
}

TEST(Routes, SaveBodyBecomesTheKitRequest) {
  struct Case {
    std::string body;
    std::string kit_request;
  };
  // overrides_save_request writes the "overrides" object compactly with keys in byte order.
  // "groups" is added only when it is an object or an array. A body that is not an object whose
  // "overrides" is an object goes whole as the map. An invalid byte becomes U+FFFD (%EF%BF%BD).
  // ASCII punctuation such as "-", "_" and "." is escaped, while letters beyond ASCII stay raw.
  const std::vector<Case> cases = {
      {R"({"overrides": {"a": "b"}})", "/api/overrides/save?map=%7B%22a%22%3A%22b%22%7D"},
      {R"({"overrides": {"a": "b"}, "groups": {"c": "d"}})",
       "/api/overrides/save?map=%7B%22a%22%3A%22b%22%7D&groups=%7B%22c%22%3A%22d%22%7D"},
      {R"({"overrides": {}, "groups": ["x"]})", "/api/overrides/save?map=%7B%7D&groups=%5B%22x%22%5D"},
      {R"({"overrides": {"a": "b"}, "groups": "x"})", "/api/overrides/save?map=%7B%22a%22%3A%22b%22%7D"},
      // Keys come out in byte order, written compactly.
      {R"({"groups":null,"overrides":{"z":"1","mac:com.x":"social"}})",
       "/api/overrides/save?map=%7B%22mac%3Acom%2Ex%22%3A%22social%22%2C%22z%22%3A%221%22%7D"},
      // Not an object of overrides: the whole body goes as the map, for the kit to refuse.
      {"not json", "/api/overrides/save?map=not%20json"},
      {R"({"overrides": "x", "groups": {}})", "/api/overrides/save?map=%7B%22overrides%22%3A%20%22x%22%2C%20%22groups%22%3A%20%7B%7D%7D"},
      {"[1]", "/api/overrides/save?map=%5B1%5D"},
      {"a\xFF", "/api/overrides/save?map=a%EF%BF%BD"},
      // Letters and digits beyond ASCII stay as they are.
      {R"({"overrides":{"é٣":"x-y_z"}})", "/api/overrides/save?map=%7B%22é٣%22%3A%22x%2Dy%5Fz%22%7D"},
  };
  for (const Case& c : cases) EXPECT_EQ(overrides_save_request(c.body), c.kit_request) << c.body;

  // Only the 200 save adds "saved" to the calls. The refused save does not, and its "?ignored"
  // query is dropped because the kit target is built from the body alone, so body "x" becomes
  // "map=x".
  ServerFixture f;
  const std::string body = R"({"overrides": {"a": "b"}})";
  f.answer({200, "application/json", R"({"editable":true,"groups":{},"overrides":{"a":"b"}})"});
  EXPECT_EQ(f.send(f.request("POST", "/api/overrides/save", "x-dwb: 1\r\n", body)),
            reply_text(200, "OK", "application/json", R"({"editable":true,"groups":{},"overrides":{"a":"b"}})"));
  // A save the kit refuses asks the cloud writer for nothing.
  f.answer({400, "application/json", R"({"error":"bad map"})"});
  EXPECT_EQ(f.send(f.request("POST", "/api/overrides/save?ignored", "x-dwb: 1\r\n", "x")),
            reply_text(400, "Bad Request", "application/json", R"({"error":"bad map"})"));
  EXPECT_THAT(f.calls(), ElementsAre("request /api/overrides/save?map=%7B%22a%22%3A%22b%22%7D", "saved",
                                     "request /api/overrides/save?map=x"));
}

// The request hook throws on every call, yet the server still answers with a plain-text 500
// "error". Port 0 is passed, and status().port is read back to reach the server.
TEST(Routes, AHookThatThrowsStillGetsAnAnswer) {
  util::testing::TempDir dist;
  MacServer thrower(
      Settings{.root = dist.path(), .port = 0},
      Hooks{.request = [](std::string_view) -> dwbkit::Reply { throw std::runtime_error("kit gone"); }});
  thrower.start();
  const std::uint16_t port = thrower.status().port;
  EXPECT_EQ(testing::exchange(port, "GET /api/events HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n\r\n"),
            reply_text(500, "Error", "text/plain", "error"));
}

}  // namespace
}  // namespace server

namespace server {
namespace {

TEST(Routes, BrowserBuildBesideTheProgramThenInstalled) {
  util::testing::TempDir tmp;
  std::filesystem::create_directories(tmp / "bin");
  const std::filesystem::path program = tmp / "bin";
  // Neither: the build tree's place, for the start page's 404 to name.
  EXPECT_EQ(default_root(program), tmp / "bin/dist");
  // Once the installed folder exists beside the program's parent, it is chosen over the build
  // tree's place, which does not exist.
  std::filesystem::create_directories(tmp / "share/dwellbook/dist");
  EXPECT_EQ(default_root(program), tmp / "share/dwellbook/dist");
  // When both exist, the folder beside the program wins.
  std::filesystem::create_directories(tmp / "bin/dist");
  EXPECT_EQ(default_root(program), tmp / "bin/dist");
}

}  // namespace
}  // namespace server
