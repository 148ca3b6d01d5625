// The least a program can do for the harvest's batch: one libcurl easy
// handle (so one connection kept alive), each body written to its file as it
// arrives, under the address's last path segment. Prints the loop's time in
// milliseconds; exits non-zero at the first failure.
// Usage: bench_harvest_curl <file of addresses, one a line> <folder>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_harvest_curl <addresses> <folder>\n");
    return 2;
  }
  std::vector<std::string> urls;
  std::ifstream list(argv[1]);
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) urls.push_back(line);
  const std::string folder = argv[2];
  // The library is loaded and set up before the clock starts, as it is in a
  // program that has been running for a while.
  curl_global_init(CURL_GLOBAL_DEFAULT);

  const auto start = std::chrono::steady_clock::now();
  CURL* easy = curl_easy_init();
  if (!easy) return 1;
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToFile);
  for (const std::string& url : urls) {
    const std::string name = folder + "/" + url.substr(url.rfind('/') + 1);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return 1;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
    const CURLcode rc = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (std::fclose(file) != 0 || rc != CURLE_OK || status != 200) {
      std::fprintf(stderr, "%s: %s, status %ld\n", url.c_str(), curl_easy_strerror(rc), status);
      return 1;
    }
  }
  curl_easy_cleanup(easy);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f\n", ms);
  return 0;
}
