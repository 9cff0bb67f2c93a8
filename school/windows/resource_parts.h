// The controls the school's forms and lookup lists are built from, as window resource
// data: each helper fills what its kind of control needs and leaves the rest as declared.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/ui/resource/window_resource.h"

namespace school::parts {

inline rt::ControlResource Control(rt::ControlKind kind, std::string name, std::string text,
                                   rt::PlaceResource place) {
  rt::ControlResource control;
  control.kind = kind;
  control.name = std::move(name);
  control.text = std::move(text);
  control.place = place;
  return control;
}

inline rt::ControlResource Prompt(std::string name, std::string text, rt::PlaceResource place) {
  return Control(rt::ControlKind::Prompt, std::move(name), std::move(text), place);
}

// An entry showing the variable bound to `use` through its picture.
inline rt::ControlResource Entry(std::string name, std::string picture, std::string use,
                                 rt::PlaceResource place) {
  rt::ControlResource entry = Control(rt::ControlKind::Entry, std::move(name), "", place);
  entry.picture = std::move(picture);
  entry.use = std::move(use);
  return entry;
}

// A display field: a string control showing its variable.
inline rt::ControlResource Display(std::string name, std::string picture, std::string use,
                                   rt::PlaceResource place) {
  rt::ControlResource display = Entry(std::move(name), std::move(picture), std::move(use), place);
  display.kind = rt::ControlKind::String;
  return display;
}

inline rt::ControlResource Button(std::string name, std::string text, rt::PlaceResource place) {
  return Control(rt::ControlKind::Button, std::move(name), std::move(text), place);
}

// The help button: the runtime shows the focused control's or the window's help topic.
inline rt::ControlResource HelpButton(rt::PlaceResource place) {
  rt::ControlResource help = Button("?HELP", "Help", place);
  help.action = rt::StandardAction::Help;
  return help;
}

inline rt::ControlResource Sheet(std::string name, rt::PlaceResource place,
                                 std::vector<rt::ControlResource> tabs) {
  rt::ControlResource sheet = Control(rt::ControlKind::Sheet, std::move(name), "", place);
  sheet.children = std::move(tabs);
  return sheet;
}

inline rt::ControlResource Tab(std::string name, std::string text,
                               std::vector<rt::ControlResource> controls = {}) {
  rt::ControlResource tab = Control(rt::ControlKind::Tab, std::move(name), std::move(text), {});
  tab.children = std::move(controls);
  return tab;
}

}  // namespace school::parts
