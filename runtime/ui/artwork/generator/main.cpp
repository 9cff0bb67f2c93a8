// artwork_generator: turns the built-in images' sources into their ICO and BMP files and
// writes them, as byte arrays, into a C++ file compiled into the artwork library.
//
//   artwork_generator OUTPUT.cpp SOURCE...
//
// The images are listed in the order of the sources given.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/ui/artwork/generator/image_source.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rt::artwork::SourceError("cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A C++ string literal of an image name.
std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

void WriteArray(std::ostream& out, std::size_t index, const std::vector<std::uint8_t>& bytes) {
  out << "constexpr std::uint8_t kFile" << index << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << unsigned(bytes[i]) << ',';
  }
  out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: artwork_generator OUTPUT.cpp SOURCE...\n";
    return 2;
  }
  std::ostringstream out;
  out << "// Made by artwork_generator from runtime/ui/artwork/source: edit the sources.\n"
         "#include \"runtime/ui/artwork/embedded_images.h\"\n\n"
         "namespace rt {\nnamespace {\n\n";
  std::vector<std::string> names;
  for (int i = 2; i < argc; ++i) {
    try {
      const rt::artwork::ImageSource source = rt::artwork::ParseImageSource(ReadText(argv[i]));
      WriteArray(out, names.size(), rt::artwork::ImageFileOf(source));
      names.push_back(source.name);
    } catch (const rt::artwork::SourceError& error) {
      std::cerr << argv[i] << ": " << error.what() << '\n';
      return 1;
    }
  }
  out << "constexpr EmbeddedImageFile kFiles[] = {\n";
  for (std::size_t i = 0; i < names.size(); ++i)
    out << "    {" << Quoted(names[i]) << ", kFile" << i << "},\n";
  out << "};\n\n}  // namespace\n\n"
         "std::span<const EmbeddedImageFile> EmbeddedImageFiles() {\n  return kFiles;\n}\n\n"
         "}  // namespace rt\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  if (!file.flush()) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
