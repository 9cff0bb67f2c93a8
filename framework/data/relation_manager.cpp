/*
 * Implements a relations object's declarations, opening and writes, and keeps a per-thread map
 * from each file declaration to its object. DeclareRelations runs lazily through EnsureDeclared
 * before anything reads RELATIONS. Update and Delete both go through Framed: it opens the
 * reachable children with actions, begins a transaction when USELOGOUT is set, reads the record
 * again by position, acts on the children depth-first through WriteRecord, then puts or deletes
 * the record. Failures travel as Outcome values, which are shown only after rollback.
 */
#include "framework/data/relation_manager.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "runtime/data/error.h"
#include "runtime/files/transaction.h"

namespace fw {
namespace {

// Keyed by declaration address. SetUp overwrites an earlier entry for the same declaration, and
// TearDown erases an entry only while it still points at the object being torn down.
thread_local std::map<const rt::FileDeclaration*, RelationManager*> relationManagers;

bool SameValue(const rt::Cell& a, const rt::Cell& b, bool ignoreCase) {
  return (ignoreCase ? rt::CompareNoCase(a, b) : rt::Compare(a, b)) == 0;
}

// Rollback may replace the current error, so the code and text are captured first and restored
// afterwards, keeping the original failure for the message shown later.
void RollbackKeepingError() {
  const int code = rt::ErrorCode();
  const std::string text = rt::ErrorText();
  rt::Rollback();
  rt::SetError(code, text);
}

}  // namespace

RelationManager* FindRelationManager(const rt::FileDeclaration& declaration) {
  const auto found = relationManagers.find(&declaration);
  return found == relationManagers.end() ? nullptr : found->second;
}

RelationManager::RelationManager() = default;

RelationManager::~RelationManager() {
  TearDown();
}

void RelationManager::SetUp(FileManager& table, int useTransactions) {
  ME = &table;
  RELATIONS.clear();
  USELOGOUT = useTransactions;
  LOGOUTTIMEOUT = 2;
  relationManagers[&table.Declaration()] = this;
  setUp_ = true;
}

void RelationManager::TearDown() {
  if (!setUp_) return;
  // Each Close pops one Open's set, so this loop closes every set still open, the latest first.
  while (!opens_.empty())
    Close();
  RELATIONS.clear();
  lastChild_ = -1;
  const auto found = relationManagers.find(&ME->Declaration());
  if (found != relationManagers.end() && found->second == this) relationManagers.erase(found);
  setUp_ = false;
}

void RelationManager::EnsureDeclared() {
  // The flag is set before DeclareRelations runs, so a nested EnsureDeclared during declaration
  // returns at once.
  if (DEFEREDRELATIONSDONE != 0) return;
  DEFEREDRELATIONSDONE = 1;
  DeclareRelations();
}

Relation* RelationManager::FindRelation(const RelationManager& other) {
  const auto found = std::find_if(RELATIONS.begin(), RELATIONS.end(),
                                  [&other](const Relation& r) { return r.file == &other; });
  return found == RELATIONS.end() ? nullptr : &*found;
}

void RelationManager::AddChildRelation(RelationManager& child, int updateAction, int deleteAction,
                                       std::string_view childKey) {
  lastChild_ = -1;
  if (FindRelation(child) != nullptr) {
    ME->ERRORS->ReportForFile(msg::RelationTwice, ME->FILENAMEVALUE, "", child.ME->FILENAMEVALUE);
    return;
  }
  Relation relation;
  relation.file = &child;
  relation.updateAction = updateAction;
  relation.deleteAction = deleteAction;
  // Looked up by name on the child's file; the link fields added next must follow this key's
  // components in order.
  relation.childKey = &child.ME->FILE->Key(childKey);
  RELATIONS.push_back(std::move(relation));
  lastChild_ = static_cast<int>(RELATIONS.size()) - 1;
}

void RelationManager::AddLinkFields(const rt::ValueRef& parentField,
                                    const rt::ValueRef& childField) {
  if (lastChild_ < 0) {
    ME->ERRORS->ReportForFile(msg::NoRelation, ME->FILENAMEVALUE, "", "(no child relation)");
    return;
  }
  Relation& relation = RELATIONS[lastChild_];
  // Components are 1-based: the first AddLinkFields call checks component 1, the second component
  // 2. A child field out of order, or one beyond the key's component count, is rejected.
  const int component = static_cast<int>(relation.links.size()) + 1;
  if (component > relation.childKey->ComponentCount() ||
      !(relation.childKey->ComponentField(component) == childField)) {
    ME->ERRORS->ReportForFile(msg::KeyFields, relation.file->ME->FILENAMEVALUE,
                              relation.childKey->Label());
    return;
  }
  relation.links.push_back({parentField, childField});
}

void RelationManager::AddParentLink(RelationManager& parent) {
  lastChild_ = -1;
  if (FindRelation(parent) != nullptr) {
    ME->ERRORS->ReportForFile(msg::RelationTwice, ME->FILENAMEVALUE, "", parent.ME->FILENAMEVALUE);
    return;
  }
  Relation relation;
  relation.file = &parent;
  relation.parent = true;
  RELATIONS.push_back(std::move(relation));
}

RelationManager* RelationManager::FindRelated(const rt::FileDeclaration& file) {
  if (!setUp_) return nullptr;
  EnsureDeclared();
  for (const Relation& relation : RELATIONS) {
    if (&relation.file->ME->Declaration() == &file) return relation.file;
  }
  return nullptr;
}

void RelationManager::CollectLinkFields(RelationManager& related, FieldPairList& pairs,
                                        bool reverse) {
  if (!setUp_ || !related.setUp_) return;
  EnsureDeclared();
  related.EnsureDeclared();
  const auto add = [&](const rt::ValueRef& mine, const rt::ValueRef& theirs) {
    reverse ? pairs.AddFieldPair(theirs, mine) : pairs.AddFieldPair(mine, theirs);
  };
  // A child relation declared here supplies the pairs as stored. Otherwise the related object's
  // own child relation to this one is used with its sides swapped, so the left field is still this
  // object's.
  if (const Relation* child = FindRelation(related); child != nullptr && !child->parent) {
    for (const FieldPair& link : child->links)
      add(link.left, link.right);
  } else if (const Relation* parent = related.FindRelation(*this);
             parent != nullptr && !parent->parent) {
    for (const FieldPair& link : parent->links)
      add(link.right, link.left);
  }
}

// Every file reachable through the relations: children with an action (what a change or
// delete may read or write), and with parentsToo the parents as well.
void RelationManager::Reachable(bool parentsToo, std::vector<RelationManager*>& set) {
  EnsureDeclared();
  for (const Relation& relation : RELATIONS) {
    const bool acts = relation.updateAction != RiNone || relation.deleteAction != RiNone;
    // Without parentsToo, only child relations with an update or delete action are followed; a
    // child declared with RiNone for both is not opened for a change.
    if (!parentsToo && (relation.parent || !acts)) continue;
    // Skipping files already in the set also keeps cycles between relations objects from recursing
    // without end.
    if (std::find(set.begin(), set.end(), relation.file) != set.end()) continue;
    set.push_back(relation.file);
    relation.file->Reachable(parentsToo, set);
  }
}

Level RelationManager::OpenSet(const std::vector<RelationManager*>& set) {
  for (std::size_t n = 0; n < set.size(); ++n) {
    if (const Level level = set[n]->ME->Open(); level != LevelContinue) {
      // Only the first n files were opened, so just those are closed before the failing level is
      // returned.
      CloseSet({set.begin(), set.begin() + static_cast<std::ptrdiff_t>(n)});
      return level;
    }
  }
  return LevelContinue;
}

void RelationManager::CloseSet(const std::vector<RelationManager*>& set) {
  for (RelationManager* relations : set)
    relations->ME->Close();
}

Level RelationManager::Open() {
  if (!setUp_) return LevelProgram;
  std::vector<RelationManager*> set{this};
  if (relatedOpen_) Reachable(true, set);
  if (const Level level = OpenSet(set); level != LevelContinue) return level;
  opens_.push_back(std::move(set));
  return LevelContinue;
}

void RelationManager::Close() {
  if (opens_.empty()) return;
  CloseSet(opens_.back());
  opens_.pop_back();
}

void RelationManager::CancelAutoNumber() {
  if (setUp_) ME->CancelAutoNumber();
}

RelationManager::Outcome RelationManager::Failure(int message, std::string file, std::string key) {
  Outcome outcome;
  outcome.message = message;
  outcome.file = std::move(file);
  outcome.key = std::move(key);
  outcome.error = rt::ErrorCode();
  outcome.errorText = rt::ErrorText();
  return outcome;
}

RelationManager::Outcome RelationManager::Conflict() {
  Outcome outcome;
  outcome.conflict = true;
  outcome.changedElsewhere = rt::ErrorCode() == rt::RecordChanged;
  outcome.error = rt::ErrorCode();
  outcome.errorText = rt::ErrorText();
  return outcome;
}

Level RelationManager::Show(const Outcome& outcome) {
  if (outcome.message == 0) return outcome.level;
  // The driver error captured in the Outcome is restored so the report can show it, since rollback
  // and other calls may have replaced it.
  rt::SetError(outcome.error, outcome.errorText);
  return ME->ERRORS->ReportForFile(outcome.message, outcome.file, outcome.key, outcome.text);
}

Level RelationManager::NotSetUp() {
  AppErrorHandler.ReportForFile(msg::NotSetUp, "");
  return LevelProgram;
}

Level RelationManager::Update() {
  if (!setUp_) return NotSetUp();
  EnsureDeclared();
  if (const Level level = ME->ValidateRecord(true); level != LevelContinue) return level;
  bool replaceVersion = false;
  for (;;) {
    // Each retry is a fresh Framed attempt. With replaceVersion, the buffer's version is taken
    // from the stored record, so the save overwrites the other change instead of conflicting
    // again.
    const Outcome outcome = Framed(false, replaceVersion);
    if (!outcome.conflict) return Show(outcome);
    rt::SetError(outcome.error, outcome.errorText);
    if (ME->ERRORS->ReportForFile(msg::RetrySave, ME->FILENAMEVALUE) != LevelContinue)
      return LevelCancel;
    // The user chose to save over the other change: the stored version becomes the one read.
    replaceVersion = replaceVersion || outcome.changedElsewhere;
  }
}

Level RelationManager::Delete(bool ask) {
  if (!setUp_) return NotSetUp();
  EnsureDeclared();
  if (ask && ME->Report(msg::ConfirmDelete) != LevelContinue) return LevelCancel;
  // Delete makes a single attempt: a conflict is reported as the file being locked, with the
  // timeout in seconds as the message text.
  Outcome outcome = Framed(true, false);
  if (outcome.conflict) {
    rt::SetError(outcome.error, outcome.errorText);
    return ME->ERRORS->ReportForFile(msg::FileLocked, ME->FILENAMEVALUE, "",
                                     std::to_string(LOGOUTTIMEOUT));
  }
  return Show(outcome);
}

// One attempt: every file the change may touch is opened before the transaction begins;
// the stored record is read again inside it; any failure leaves the files as they were and
// the buffer with the user's values.
RelationManager::Outcome RelationManager::Framed(bool deleting, bool replaceVersion) {
  std::vector<RelationManager*> set{this};
  Reachable(false, set);
  if (const Level level = OpenSet(set); level != LevelContinue) {
    Outcome refused;
    refused.level = level;
    return refused;
  }
  rt::FileInstance& file = *ME->FILE;
  // The user's buffer is saved because Reget overwrites it with the stored record.
  const rt::FileState user = file.SaveState();
  const std::string position = ME->GetPositionText();
  Outcome outcome;
  if (position.empty()) {
    rt::SetError(rt::RecordNotFound, "no record read");
    outcome = Failure(msg::PositionError, ME->FILENAMEVALUE);
  } else {
    outcome = Begin(set);
  }
  if (!outcome.Failed() && !file.Reget(position)) {
    const bool gone = rt::ErrorCode() == rt::RecordNotFound;
    outcome =
        Failure(gone ? (deleting ? msg::RecordNotAvailable : msg::RecordDeleted) : msg::ReadError,
                ME->FILENAMEVALUE);
  }
  if (!outcome.Failed()) {
    // Link values are read from the stored record before the user's values are put back, so
    // LinksChanged compares the old values against the new ones.
    const LinkValues before = CurrentLinkValues();
    if (!deleting) {
      rt::FileState mine = user;
      // Only the version comes from the stored record; every other field keeps the user's value.
      if (replaceVersion) mine.currentVersion = file.SaveState().currentVersion;
      file.RestoreState(mine);
    }
    outcome = WriteRecord(deleting, before);
  }
  // A commit refused on a held record counts as a conflict that Update can retry.
  if (!outcome.Failed() && Framing() && !rt::Commit()) {
    outcome = rt::ErrorCode() == rt::RecordHeld ? Conflict()
                                                : Failure(msg::TransactionError, ME->FILENAMEVALUE);
  }
  if (outcome.Failed()) {
    // Rollback happens only when a transaction is open; without USELOGOUT nothing was begun. The
    // user's buffer is restored either way.
    if (rt::InTransaction()) RollbackKeepingError();
    file.RestoreState(user);
  }
  CloseSet(set);
  return outcome;
}

RelationManager::Outcome RelationManager::Begin(const std::vector<RelationManager*>& set) {
  if (!Framing()) return {};
  std::vector<rt::FileInstance*> files;
  for (RelationManager* relations : set)
    files.push_back(relations->ME->FILE);
  // Every file in the set is named to the transaction, which waits up to LOGOUTTIMEOUT seconds for
  // their locks.
  if (rt::BeginTransaction(std::chrono::seconds(LOGOUTTIMEOUT), files)) return {};
  if (rt::ErrorCode() == rt::RecordHeld) return Conflict();
  return Failure(msg::TransactionError, ME->FILENAMEVALUE);
}

// The children's actions, then the record's own write or delete.
RelationManager::Outcome RelationManager::WriteRecord(bool deleting, const LinkValues& before) {
  if (Outcome outcome = ActOnChildren(deleting, before); outcome.Failed()) return outcome;
  rt::FileInstance& file = *ME->FILE;
  if (deleting ? file.Delete() : file.Put()) return {};
  const int code = rt::ErrorCode();
  // A changed or held record becomes a conflict, which Update turns into the retry question.
  if (code == rt::RecordChanged || code == rt::RecordHeld) return Conflict();
  if (code == rt::RecordNotAvailable)
    return Failure(deleting ? msg::RecordNotAvailable : msg::RecordDeleted, ME->FILENAMEVALUE);
  const FileAction action = deleting ? FileAction::Delete : FileAction::Change;
  const int message = MessageForDriverError(action, code, rt::ErrorReason());
  Outcome outcome = Failure(message, ME->FILENAMEVALUE);
  // For a duplicate key, both the key and the message text carry the key's label.
  if (message == msg::DuplicateOnChange) outcome.key = outcome.text = ME->KeyLabel();
  return outcome;
}

RelationManager::LinkValues RelationManager::CurrentLinkValues() {
  LinkValues values(RELATIONS.size());
  for (std::size_t n = 0; n < RELATIONS.size(); ++n) {
    for (const FieldPair& link : RELATIONS[n].links)
      values[n].emplace_back(link.left.Read());
  }
  return values;
}

bool RelationManager::LinksChanged(const Relation& relation,
                                   const std::vector<rt::Value>& before) const {
  for (std::size_t n = 0; n < relation.links.size(); ++n) {
    // Each link is compared under the case rule of the child key component it leads: component n +
    // 1 for link n.
    const bool ignoreCase = relation.childKey->ComponentIgnoresCase(static_cast<int>(n) + 1);
    if (!SameValue(relation.links[n].left.Read(), before[n].View(), ignoreCase)) return true;
  }
  return false;
}

RelationManager::Outcome RelationManager::ActOnChildren(bool deleting, const LinkValues& before) {
  for (std::size_t n = 0; n < RELATIONS.size(); ++n) {
    if (RELATIONS[n].parent) continue;
    if (Outcome outcome = ActOnChild(RELATIONS[n], deleting, before[n]); outcome.Failed()) {
      return outcome;
    }
  }
  return {};
}

RelationManager::Outcome RelationManager::ActOnChild(Relation& relation, bool deleting,
                                                     const std::vector<rt::Value>& before) {
  const int action = deleting ? relation.deleteAction : relation.updateAction;
  // On update, when no link value changed, the child is skipped whatever its action, so an edit of
  // other fields touches no child.
  if (action == RiNone || (!deleting && !LinksChanged(relation, before))) return {};
  FileManager& child = *relation.file->ME;
  // The child's buffer is put back whatever happens: a form's child list keeps its rows.
  const rt::FileState saved = child.FILE->SaveState();
  std::vector<std::string> positions;
  Outcome outcome;
  // If the children cannot be listed, the result is a related update error. Under RiRestrict, a
  // single matching child is enough to refuse the change or delete.
  if (!ChildPositions(relation, before, positions)) {
    outcome = Failure(msg::RelatedUpdateError, child.FILENAMEVALUE);
  } else if (action == RiRestrict) {
    if (!positions.empty())
      outcome =
          Failure(deleting ? msg::RestrictedDelete : msg::RestrictedUpdate, child.FILENAMEVALUE);
  } else {
    for (const std::string& position : positions) {
      outcome = ChangeChild(relation, deleting, action, position);
      if (outcome.Failed()) break;
    }
  }
  child.FILE->RestoreState(saved);
  return outcome;
}

// The children whose leading key components hold the link values, found through the child
// key with its own rules: folded case, and none left out of an OPT key.
bool RelationManager::ChildPositions(Relation& relation, const std::vector<rt::Value>& values,
                                     std::vector<std::string>& positions) {
  rt::KeyInstance& key = *relation.childKey;
  rt::FileInstance& file = key.File();
  const int links = static_cast<int>(values.size());
  // The leading components take the link values, and the rest are set to where the key's order
  // starts: lowest for ascending components, highest for descending ones. For example, a key
  // (customer, date) with one link starts at (value, lowest date).
  for (int n = 1; n <= key.ComponentCount(); ++n) {
    const rt::ValueRef field = key.ComponentField(n);
    if (n <= links) {
      field.Assign(values[n - 1].View());
    } else if (key.ComponentAscending(n)) {
      field.SetLowest();
    } else {
      field.SetHighest();
    }
  }
  if (!file.SetFrom(key)) return false;
  while (file.Next()) {
    for (int n = 1; n <= links; ++n) {
      // Reading stops at the first record whose leading components differ. The key order keeps
      // every matching child together, so this is a normal end.
      if (!SameValue(key.ComponentField(n).Read(), values[n - 1].View(),
                     key.ComponentIgnoresCase(n))) {
        return true;
      }
    }
    positions.push_back(file.Position());
  }
  // Running off the end of the file also counts as success; any other read error is a failure.
  return rt::ErrorCode() == rt::RecordNotAvailable;
}

// One child in its own savepoint: read again, given the parent's new link values (cascade)
// or blank ones (clear), or deleted (cascade on delete), its own relations acting first.
RelationManager::Outcome RelationManager::ChangeChild(Relation& relation, bool deleting, int action,
                                                      const std::string& position) {
  RelationManager& child = *relation.file;
  rt::FileInstance& file = *child.ME->FILE;
  // Each child gets its own savepoint, so a failure is rolled back only to the state before this
  // child.
  if (Framing() && !rt::Savepoint())
    return Failure(msg::RelatedUpdateError, child.ME->FILENAMEVALUE);
  Outcome outcome;
  if (!file.Reget(position)) {
    outcome = Failure(msg::RelatedUpdateError, child.ME->FILENAMEVALUE);
  } else {
    const LinkValues before = child.CurrentLinkValues();
    const bool removing = deleting && action == RiCascade;
    for (const FieldPair& link : relation.links) {
      if (removing) break;
      // Cascade copies the parent's new link value into the child's field, and clear blanks it. On
      // a cascade delete the fields are left alone and the child is deleted.
      action == RiCascade ? link.right.Assign(link.left) : link.right.Clear();
    }
    child.EnsureDeclared();
    // WriteRecord acts on the child's own children first, so the actions reach grandchildren.
    outcome = child.WriteRecord(removing, before);
    // Restrict and related-update failures raised deeper keep their own message. Other child
    // failures become a related update error, and conflicts pass through to the caller.
    const bool own = outcome.message == msg::RestrictedUpdate ||
                     outcome.message == msg::RestrictedDelete ||
                     outcome.message == msg::RelatedUpdateError;
    if (outcome.Failed() && !own && !outcome.conflict) {
      outcome = Failure(msg::RelatedUpdateError, child.ME->FILENAMEVALUE);
    }
  }
  if (Framing()) {
    // The error is saved around RollbackTo or Release, so the child's failure text survives for
    // the message.
    const int code = rt::ErrorCode();
    const std::string text = rt::ErrorText();
    outcome.Failed() ? rt::RollbackTo() : rt::Release();
    rt::SetError(code, text);
  }
  return outcome;
}

}  // namespace fw
