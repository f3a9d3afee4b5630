// A scratch working folder for tests that read files: made fresh, entered, removed afterwards;
// and the whole of a file read back.
#pragma once

#include <filesystem>
#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file below the folder, making its sub-folders.
  void Write(const std::string& relativePath, const std::string& contents) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The bytes of the file at path, all of them; empty when it cannot be opened.
std::string FileBytes(const std::filesystem::path& path);
