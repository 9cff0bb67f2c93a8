/*
 * Scripts the answers to the display's requests. Each method fills one ScriptedAnswer with its
 * request kind and the chosen result, then hands it to Answer. AnswerButton leaves the kind at its
 * default, and HoldRequest sets only the hold flag. Optional font, printer and placement values
 * are passed through as given, empty included.
 */
#include "runtime/ui/headless/test_driver.h"

namespace rt {

void TestDriver::AnswerButton(int button, std::string caption, std::string text) {
  ScriptedAnswer answer;
  answer.button = button;
  answer.caption = std::move(caption);
  answer.text = std::move(text);
  Answer(std::move(answer));
}

void TestDriver::AnswerFile(std::string fileName) {
  ScriptedAnswer answer;
  answer.kind = DisplayRequest::Kind::File;
  answer.fileName = std::move(fileName);
  Answer(std::move(answer));
}

void TestDriver::AnswerPopup(int item) {
  ScriptedAnswer answer;
  answer.kind = DisplayRequest::Kind::Popup;
  answer.item = item;
  Answer(std::move(answer));
}

void TestDriver::AnswerFont(std::optional<FontChoice> font) {
  ScriptedAnswer answer;
  answer.kind = DisplayRequest::Kind::Font;
  answer.font = std::move(font);
  Answer(std::move(answer));
}

void TestDriver::AnswerPrinter(std::optional<PrinterChoice> printer) {
  ScriptedAnswer answer;
  answer.kind = DisplayRequest::Kind::PrinterSetup;
  answer.printer = std::move(printer);
  Answer(std::move(answer));
}

void TestDriver::AnswerPreview(bool printed, std::optional<Rect> placement) {
  ScriptedAnswer answer;
  answer.kind = DisplayRequest::Kind::Preview;
  answer.printed = printed;
  answer.placement = placement;
  Answer(std::move(answer));
}

void TestDriver::AnswerPrint(bool printed) {
  ScriptedAnswer answer;
  answer.kind = DisplayRequest::Kind::Print;
  answer.printed = printed;
  Answer(std::move(answer));
}

void TestDriver::HoldRequest() {
  ScriptedAnswer answer;
  answer.hold = true;
  Answer(std::move(answer));
}

}  // namespace rt
