// The transaction tests' data: records in three files (People, Topics, Interests),
// one transaction's changes to all three, and a text of each file's contents to tell
// "all of the changes" from "none". Shared by the tests and their helper process.
#pragma once

#include <array>
#include <string>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/transaction.h"
#include "runtime/text/text.h"
#include "tests/runtime/files/test_files.h"

namespace rt::test {

inline std::array<const rt::FileDeclaration*, 3> ThreeFiles() {
  return {&People(), &Topics(), &Interests()};
}

inline bool OpenThreeFiles() {
  for (const rt::FileDeclaration* file : ThreeFiles()) {
    if (!rt::ThreadFile(*file).Open()) return false;
  }
  return true;
}

inline bool BeginThreeFiles() {
  return rt::BeginTransaction(
      std::chrono::seconds(2),
      {&rt::ThreadFile(People()), &rt::ThreadFile(Topics()), &rt::ThreadFile(Interests())});
}

// Records from..to-1 in each file (more than a page, so commits write several).
inline bool AddToThreeFiles(int from, int to) {
  rt::FileInstance& people = rt::ThreadFile(People());
  rt::FileInstance& topics = rt::ThreadFile(Topics());
  rt::FileInstance& interests = rt::ThreadFile(Interests());
  for (int n = from; n < to; ++n) {
    people.Clear();
    auto& per = people.BufferAs<PersonRecord>();
    per.Number = n;
    per.LastName = "Person " + std::to_string(n);
    per.Address = std::string(20, 'a' + n % 26);
    topics.Clear();
    auto& top = topics.BufferAs<TopicRecord>();
    top.Number = n;
    top.Description = "Topic " + std::to_string(n % 7);
    interests.Clear();
    auto& intr = interests.BufferAs<InterestRecord>();
    intr.PersonNumber = n;
    intr.TopicNumber = n;
    intr.Score = static_cast<int16_t>(n % 100);
    if (!people.Add() || !topics.Add() || !interests.Add()) return false;
  }
  return true;
}

// The fixture: 40 records in each file, each file built in one transaction.
inline bool BuildThreeFiles() {
  if (!OpenThreeFiles()) return false;
  for (const rt::FileDeclaration* declaration : ThreeFiles()) {
    rt::FileInstance& file = rt::ThreadFile(*declaration);
    if (!rt::BeginTransaction(std::chrono::seconds(2), {&file})) return false;
    for (int n = 1; n <= 40; ++n) {
      file.Clear();
      file.Buffer().Field(1).Assign(rt::Cell::OfInteger(n));
      file.Buffer().Field(2).Assign(rt::Cell::OfInteger(n));
      if (!file.Add()) return false;
    }
    if (!rt::Commit()) return false;
  }
  return true;
}

// The changes of one transaction, inside it: each file gets new records, a changed
// record and a deleted one.
inline bool ChangeThreeFiles() {
  if (!AddToThreeFiles(100, 160)) return false;
  for (const rt::FileDeclaration* declaration : ThreeFiles()) {
    rt::FileInstance& file = rt::ThreadFile(*declaration);
    if (!file.Reget("0000000000000003")) return false;
    file.Buffer().Field(2).Assign(rt::Cell::OfInteger(999));
    if (!file.Put() || !file.Reget("0000000000000005") || !file.Delete()) return false;
  }
  return true;
}

// Every record of a file in row id order, as text; opens and closes the file.
inline std::string Contents(const rt::FileDeclaration& declaration) {
  rt::FileInstance& file = rt::ThreadFile(declaration);
  if (!file.Open()) return "cannot open: " + rt::ErrorText();
  std::string text;
  file.Set();
  while (file.Next()) {
    text += file.Position();
    for (int n = 1; n <= file.Buffer().Count(); ++n) {
      text += ' ';
      text += rt::Clip(file.Buffer().Field(n).Text());
    }
    text += '\n';
  }
  if (rt::ErrorCode() != rt::RecordNotAvailable) text += "read failed: " + rt::ErrorText();
  file.Close();
  return text;
}

}  // namespace rt::test
