// The tips of the frame's record and navigation buttons as the program's frame shows them:
// a window's toolbar puts them back when it leaves.
#pragma once

#include <map>
#include <string>

namespace fw::test {

inline const std::map<int, std::string> kFrameTips = {{3001, "Insert a New Record"},
                                                      {3002, "Edit This Record"},
                                                      {3003, "Delete This Record"},
                                                      {3004, "Select This Record"},
                                                      {3005, "Go to the Last Page"},
                                                      {3006, "Go to the First Page"},
                                                      {3007, "Go to the Next Page"},
                                                      {3008, "Go to the Prior Page"},
                                                      {3009, "Go to the Next Record"},
                                                      {3010, "Go to the Prior Record"},
                                                      {3011, "Locate record"},
                                                      {3012, "Previous value"},
                                                      {3013, "Get Help"}};

}  // namespace fw::test
