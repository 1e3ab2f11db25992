// The line loop over pipes: framing, one reply per answered line, and the
// ways the input ends.
#include "dwbkit/mcp/line_loop.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "dwbkit/mcp/testing/scripted_core.h"

namespace dwbkit::mcp {
namespace {

using testing::ScriptedCore;

// Owns both ends of a pipe; closing an end sets it to -1, so the destructor does not close a
// descriptor twice.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// Reads until end of file or an error, so it returns only after every write end of the pipe has
// been closed.
std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

// Serves `input` (written whole, then closed) and returns what came out.
std::string serve_text(const std::string& input) {
  ScriptedCore core;
  Pipe in, out;
  // The input is written on its own thread because a pipe holds a limited amount: writing it all
  // before serve() reads could block forever.
  std::thread writer([&] {
    write_all(in.write, input);
    in.close_write();
  });
  std::string output;
  // Replies are drained on a thread for the same reason, since serve() blocks on a full output
  // pipe.
  std::thread reader([&] { output = read_all(out.read); });
  EXPECT_EQ(serve(in.read, out.write, core.access()), 0);
  // Closing the write end after serve() returns lets read_all() see end of file, so the reader
  // thread can be joined.
  out.close_write();
  writer.join();
  reader.join();
  return output;
}

// "\r\r\n" yields "\r" because only one carriage return is dropped, and "last\r" without a line
// feed still yields "last".
TEST(LineReaderTest, SplitsAtLineFeedsAndDropsOneCarriageReturn) {
  Pipe p;
  write_all(p.write, "a\nb\r\n\r\r\n\nlast\r");
  p.close_write();
  LineReader reader(p.read);
  std::vector<std::string> lines;
  while (auto line = reader.next()) lines.push_back(*line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "\r", "", "last"}));
  EXPECT_EQ(reader.next(), std::nullopt);
}

// Each 300 KiB line is larger than the reader's 64 KiB chunk, so it spans several reads; the
// writer needs its own thread because the pipe would fill.
TEST(LineReaderTest, LongLinesAcrossManyReads) {
  const std::string long_line(300 * 1024, 'x');
  Pipe p;
  std::thread writer([&] {
    write_all(p.write, long_line + "\n" + long_line);
    p.close_write();
  });
  LineReader reader(p.read);
  EXPECT_EQ(reader.next(), long_line);
  EXPECT_EQ(reader.next(), long_line);
  EXPECT_EQ(reader.next(), std::nullopt);
  writer.join();
}

// Empty, blank and notification lines get no reply, the "\r\n" line is answered like the first,
// "x" gets a parse error, and the unterminated last line is still answered.
TEST(ServeTest, OneReplyPerAnsweredLine) {
  const std::string ping = R"({"id":1,"jsonrpc":"2.0","result":{}})"
                           "\n";
  EXPECT_EQ(serve_text("{\"id\":1,\"method\":\"ping\"}\n"
                       "\n"
                       " \t\n"
                       "{\"method\":\"notifications/initialized\"}\n"
                       "{\"id\":1,\"method\":\"ping\"}\r\n"
                       "x\n"
                       "{\"id\":1,\"method\":\"ping\"}"),
            ping + ping +
                R"({"error":{"code":-32700,"message":"expected value at line 1 column 1"},"id":null,"jsonrpc":"2.0"})"
                "\n" +
                ping);
}

// The ping with id 2 after the invalid line gets no reply, because serve() stops there.
TEST(ServeTest, ALineThatIsNotUtf8EndsTheInput) {
  EXPECT_EQ(serve_text("{\"id\":1,\"method\":\"ping\"}\n\"\xff\"\n{\"id\":2,\"method\":\"ping\"}\n"),
            R"({"id":1,"jsonrpc":"2.0","result":{}})"
            "\n");
}

TEST(ServeTest, AClosedOutputLosesRepliesButReadingGoesOn) {
  // With SIGPIPE ignored, writing to a pipe that has no reader fails with an error instead of
  // killing the test process.
  std::signal(SIGPIPE, SIG_IGN);
  ScriptedCore core;
  Pipe in, out;
  out.close_read();
  write_all(in.write,
            "{\"id\":1,\"method\":\"ping\"}\n"
            "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"get_screen_time\"}}\n");
  in.close_write();
  EXPECT_EQ(serve(in.read, out.write, core.access()), 0);
  // The second line was read and handled although no reply could leave.
  EXPECT_EQ(core.events.size(), 3u);
}

}  // namespace
}  // namespace dwbkit::mcp
