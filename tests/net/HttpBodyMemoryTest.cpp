// A body is held once in memory: the announced length is taken at once, and
// growth without one moves the block instead of copying it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "NetTestHelpers.h"
#include "net/NetHTTPRequest.h"
#include "support/HttpServer.h"

namespace {

// The body's bytes, made piece by piece so that the server holds no copy.
char ByteAt(size_t i) { return static_cast<char>((i * 2654435761u) >> 13); }

void ServeGenerated(HttpServer& server, const std::string& path, size_t size, bool announced) {
  server.Get(path, [size, announced](const httplib::Request&, httplib::Response& res) {
    auto piece = [size](size_t offset, size_t length, httplib::DataSink& sink) {
      std::string chunk(std::min<size_t>(length, 64 * 1024), '\0');
      for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = ByteAt(offset + i);
      return sink.write(chunk.data(), chunk.size());
    };
    if (announced) {
      res.set_content_provider(size, "application/octet-stream", piece);
    } else {
      res.set_chunked_content_provider("application/octet-stream",
                                       [size, piece](size_t offset, httplib::DataSink& sink) {
                                         if (offset >= size) {
                                           sink.done();
                                           return true;
                                         }
                                         return piece(offset, size - offset, sink);
                                       });
    }
  });
}

bool BodyIsGenerated(const TMemoryStream& body, size_t size) {
  if (static_cast<size_t>(body.Size()) != size) return false;
  for (size_t i = 0; i < size; ++i)
    if (static_cast<char>(body.Memory()[i]) != ByteAt(i)) return false;
  return true;
}

// The peak resident memory, in bytes, since the last reset.
long long PeakResident() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long long kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(4096, '\n');
  }
  return -1;
}

bool ResetPeakResident() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

TEST(HttpBodyMemory, AnnouncedLengthIsTakenAtOnce) {
  HttpServer server;
  const size_t size = 5 * 1024 * 1024 + 7;
  ServeGenerated(server, "/big", size, true);
  TNetHTTPClient client;
  TMemoryStream body;
  body.Write("abc", 3);
  client.Get(server.UrlW("/big"), &body);
  EXPECT_EQ(body.Capacity(), static_cast<int64_t>(3 + size)) << "one block of the announced length";
  EXPECT_EQ(BytesOf(body).substr(0, 3), "abc");
  body.SetPosition(3);
  TMemoryStream rest;
  rest.Write(body.Memory() + 3, body.Size() - 3);
  EXPECT_TRUE(BodyIsGenerated(rest, size));
}

// A body of 64 MB, with and without an announced length, raises the peak by
// little more than itself; a copy at a step of growth would add half or all
// of it again.
TEST(HttpBodyMemory, PeakIsTheBodyPlusLittle) {
#ifdef __SANITIZE_ADDRESS__
  // AddressSanitizer's realloc always copies and keeps freed blocks in
  // quarantine, so the peak measures the sanitizer, not the body.
  GTEST_SKIP() << "no allocator figure under AddressSanitizer";
#endif
  HttpServer server;
  const size_t size = 64 * 1024 * 1024 + 12345;
  ServeGenerated(server, "/announced", size, true);
  ServeGenerated(server, "/chunked", size, false);
  for (const char* path : {"/announced", "/chunked"}) {
    SCOPED_TRACE(path);
    TNetHTTPClient client;
    TNetHTTPRequest request(&client);
    // The client's own start-up (libcurl) is not what is measured.
    client.Get(server.UrlW("/none"), nullptr);
    if (!ResetPeakResident() || PeakResident() < 0) GTEST_SKIP() << "no peak memory figure on this system";
    const long long before = PeakResident();
    {
      TMemoryStream body;
      request.Get(server.UrlW(path), &body);
      ASSERT_TRUE(BodyIsGenerated(body, size));
      const long long grown = PeakResident() - before;
      EXPECT_LT(grown, static_cast<long long>(size) + static_cast<long long>(size) / 8)
          << "peak rose by " << grown / (1024 * 1024) << " MiB for a body of " << size / (1024 * 1024) << " MiB";
    }
  }
}

}  // namespace
