// A page list as text, one line per item (kind, rectangle, text), so a test shows what a
// change moved; and small readers of what a page says.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "runtime/report/page_list.h"

namespace rt::report_test {

inline std::string Place(const PageRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

inline std::string DumpItem(const PageItem& item) {
  struct Dumper {
    std::string operator()(const PageText& t) const {
      const char* align = t.align == PageTextAlign::Right    ? "R"
                          : t.align == PageTextAlign::Center ? "C"
                                                             : "L";
      return "text " + Place(t.place) + " " + align + " " + t.font.face + "/" +
             std::to_string(t.font.points) + "/" + std::to_string(t.font.style) + " \"" + t.text +
             "\"";
    }
    std::string operator()(const PageLine& l) const {
      return "line " + std::to_string(l.from.x) + "," + std::to_string(l.from.y) + " " +
             std::to_string(l.to.x) + "," + std::to_string(l.to.y) + " w" + std::to_string(l.width);
    }
    std::string operator()(const PageBox& b) const {
      return "box " + Place(b.place) + " w" + std::to_string(b.lineWidth) +
             (b.caption.empty() ? "" : " \"" + b.caption + "\"");
    }
    std::string operator()(const PageImage& i) const {
      const std::string pixels =
          i.picture ? std::to_string(i.picture->width) + "x" + std::to_string(i.picture->height)
                    : "none";
      return "image " + Place(i.place) + " " + pixels;
    }
  };
  return std::visit(Dumper{}, item);
}

inline std::string DumpPages(const PageList& pages) {
  std::string dump = "title \"" + pages.title + "\"\n";
  for (std::size_t p = 0; p < pages.pages.size(); ++p) {
    const Page& page = pages.pages[p];
    dump += "page " + std::to_string(p + 1) + " " + std::to_string(page.width) + "x" +
            std::to_string(page.height) + "\n";
    for (const PageItem& item : page.items)
      dump += "  " + DumpItem(item) + "\n";
  }
  return dump;
}

// The texts of a page in printing order, those at one height joined by a blank: one entry
// per printed line.
inline std::vector<std::string> TextLines(const Page& page) {
  std::vector<std::string> lines;
  int y = -1;
  for (const PageItem& item : page.items) {
    const auto* text = std::get_if<PageText>(&item);
    if (!text) continue;
    if (text->place.y != y || lines.empty()) {
      lines.push_back(text->text);
      y = text->place.y;
    } else {
      lines.back() += " " + text->text;
    }
  }
  return lines;
}

// Every page's text lines, one after the other.
inline std::vector<std::string> TextLines(const PageList& pages) {
  std::vector<std::string> lines;
  for (const Page& page : pages.pages) {
    for (std::string& line : TextLines(page))
      lines.push_back(std::move(line));
  }
  return lines;
}

template <typename T>
std::vector<T> ItemsOf(const Page& page) {
  std::vector<T> found;
  for (const PageItem& item : page.items) {
    if (const auto* typed = std::get_if<T>(&item)) found.push_back(*typed);
  }
  return found;
}

}  // namespace rt::report_test
