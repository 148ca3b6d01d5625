#pragma once
// What the window tests read back: the log pane's lines, printed one
// bracketed line each so that a failed comparison shows the line that
// differs, and a file's bytes.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainFormComponents.h"

using Lines = std::vector<String>;

inline std::string Show(const Lines& lines) {
  std::string out;
  for (const auto& l : lines) out += "[" + ToUtf8(l) + "]\n";
  return out;
}

inline Lines LogOf(TEdgeBrowserMainForm* form) {
  Lines lines;
  TStrings& memo = form->Memo1->Lines();
  for (int i = 0; i < memo.Count(); ++i) lines.push_back(memo.Strings(i));
  return lines;
}

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
inline std::string ReadFile(const String& path) { return ReadFile(std::filesystem::path(ToUtf8(path))); }
