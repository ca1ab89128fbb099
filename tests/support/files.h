// Files for tests: reading one whole, and a scratch folder of the test's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFile(const std::string& path);
// The same as text.
std::string ReadText(const std::string& path);
// Writes `bytes` (or `text`) as the whole file.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);

// A fresh folder in the temporary folder (TMPDIR, else /tmp) with a unique
// name starting `prefix`, removed with all it holds when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace test_support
