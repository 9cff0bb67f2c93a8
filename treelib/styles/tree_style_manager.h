// The named list styles of one tree (font face, size, weight with its italic, underline
// and strike-out bits, character set, four colours), numbered 1, 2, 3 ... in order of
// first use and written into the list's style table; optionally kept in an INI file and
// changed by the user through the font dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "runtime/data/fields.h"
#include "treelib/interfaces/qm_style_manager.h"
#include "treelib/queues/record_queue.h"

namespace fw {
class IniManager;
}

namespace treelib {

// Font style values: the weight in the low 11 bits plus these flags.
inline constexpr int32_t FontWeightNormal = 400;
inline constexpr int32_t FontWeightBold = 700;
inline constexpr int32_t FontItalic = 0x1000;
inline constexpr int32_t FontUnderline = 0x2000;
inline constexpr int32_t FontStrikeOut = 0x4000;

struct StyleRecord : rt::Record {
  rt::Long INDEX{this, "INDEX"};  // the style number
  rt::String<255> NAME{this, "NAME"};
  rt::String<255> FONTNAME{this, "FONTNAME"};
  rt::CString<255> PICTURE{this, "PICTURE"};
  rt::Long CHARSET{this, "CHARSET"};
  rt::Long SIZE{this, "SIZE"};  // not capped
  rt::Long STYLE{this, "STYLE"};
  rt::UShort LINEHEIGHT{this, "LINEHEIGHT"};
  rt::Long TEXTCOLOR{this, "TEXTCOLOR"};
  rt::Long BACKCOLOR{this, "BACKCOLOR"};
  rt::Long TEXTSELECTED{this, "TEXTSELECTED"};
  rt::Long BACKSELECTED{this, "BACKSELECTED"};
};
using StyleQueue = RecordQueue<StyleRecord>;

// Buttons that open the style dialog for a style.
struct StyleButtonRecord : rt::Record {
  rt::Long CONTROL{this, "CONTROL"};
  rt::String<255> NAME{this, "NAME"};
};
using StyleButtonQueue = RecordQueue<StyleButtonRecord>;

class TreeStyleManager : public QMStyleManager {
 public:
  TreeFacer* TF = nullptr;
  std::unique_ptr<StyleQueue> STYLES;
  std::unique_ptr<StyleButtonQueue> CONTROLS;
  fw::IniManager* STYLEINI = nullptr;  // null: no INI and no dialog steps
  std::string STYLEPREFIX;
  int32_t LISTBOX = 0;
  int32_t MAXSTYLESIZE = 0;  // largest point size written to the list; 0: the style's own

  void SetUp(TreeFacer& treeFacer) override;
  void Release() override;
  void Reload() override;
  int32_t MaxFontSize() override;
  int32_t StyleNumber(std::string_view styleName) override;
  void HandleStyleButton(int32_t control) override;
  virtual void SetFont(std::string_view styleName, std::string_view face, int32_t size,
                       int32_t weight);
  virtual void SetColors(std::string_view styleName, int32_t text, int32_t background,
                         int32_t selectedText, int32_t selectedBackground);
  // Makes the queues; an application override calls it first, then defines its styles.
  virtual void DefineStyles();
  virtual void TearDown();
  virtual void LoadAll();

  int32_t FindOrAddStyle(std::string_view styleName);
  void GetFont(std::string_view styleName, std::string& face, int32_t& size, int32_t& weight);
  void GetColors(std::string_view styleName, int32_t& text, int32_t& background,
                 int32_t& selectedText, int32_t& selectedBackground);
  void GetCharSet(std::string_view styleName, int32_t& charset);
  void SetCharSet(std::string_view styleName, int32_t charset);
  void LoadStyle(std::string_view styleName);
  void ConfigureStyle(int refresh, std::string_view title, std::string_view styleName);

 private:
  std::string Section(std::string_view styleName) const;
  std::optional<std::string> StoredValue(const std::string& section, std::string_view key);
  void KeepValue(const std::string& section, std::string_view key,
                 const std::optional<std::string>& stored, const std::string& value);
  void ForgetNumbers();

  // Every cell of every row asks for its style's number: the numbers given out, by name,
  // forgotten once STYLES has changed since or is another queue (its journal mark moves with
  // every change and is no other queue's; 0 is none).
  // The cells of a row mostly ask for the name the cell before asked for: the last answer.
  std::map<std::string, int32_t, std::less<>> numbers_;
  const std::pair<const std::string, int32_t>* lastNumber_ = nullptr;
  uint64_t numberedMark_ = 0;
};

}  // namespace treelib
