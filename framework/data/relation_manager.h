// A file with its relations for one thread: the declared parent and child links, the
// related set opened together, and changes and deletes that carry the referential
// actions through children and grandchildren in one transaction.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/base/update_interfaces.h"
#include "framework/data/field_pair_list.h"
#include "framework/data/file_manager.h"

namespace fw {

// Referential actions on a parent's update or delete.
inline constexpr int RiNone = 0;
inline constexpr int RiClear = 1;
inline constexpr int RiRestrict = 2;
inline constexpr int RiCascade = 3;

class RelationManager;

// One declared relation of a relations object. A child relation holds the link fields
// (parent's, child's) and the child key they lead; a parent link names the parent only.
struct Relation {
  RelationManager* file = nullptr;
  bool parent = false;  // this object is the child of `file`
  int updateAction = RiNone;
  int deleteAction = RiNone;
  rt::KeyInstance* childKey = nullptr;
  std::vector<FieldPair> links;  // left the parent's field, right the child's
};

class RelationManager : public PrimaryRelation {
 public:
  RelationManager();  // nothing declared yet
  ~RelationManager() override;
  RelationManager(const RelationManager&) = delete;
  RelationManager& operator=(const RelationManager&) = delete;

  FileManager* ME = nullptr;
  std::vector<Relation> RELATIONS;
  RelationManager* ALIASOF = nullptr;  // recorded only: an alias inherits no relation
  int USELOGOUT = 0;                   // 1: changes are framed in a transaction
  int LOGOUTTIMEOUT = 2;               // seconds to wait for the write locks
  int DEFEREDRELATIONSDONE = 0;

  // Registers the object for the calling thread.
  void SetUp(FileManager& table, int useTransactions = 1);
  virtual void TearDown();
  // Declares the relations; run once per object at the first need.
  virtual void DeclareRelations() {}

  void AddChildRelation(RelationManager& child, int updateAction, int deleteAction,
                        std::string_view childKey);
  // For the last child relation: the next leading component of its child key.
  void AddLinkFields(const rt::ValueRef& parentField, const rt::ValueRef& childField);
  void AddParentLink(RelationManager& parent);
  void SetAliasOf(RelationManager& relations) { ALIASOF = &relations; }
  // Recorded only: every read here goes through an index already.
  void SetFastScan(bool on, bool related) {
    fastScan_ = on;
    fastScanRelated_ = related;
  }

  // The next Open opens every file reachable through the relations, transitively.
  void RequestRelatedOpen() { relatedOpen_ = true; }
  Level Open();
  // Closes what the matching Open opened; an extra Close does nothing.
  void Close();

  RelationManager* FindRelated(const rt::FileDeclaration& file);
  // Appends the link fields between the two files: left this object's, right the related
  // one's (reverse swaps); nothing when they are not linked.
  void CollectLinkFields(RelationManager& related, FieldPairList& pairs, bool reverse);

  void CancelAutoNumber() override;
  Level Update() override;
  Level Delete(bool ask) override;

  bool IsSetUp() const { return setUp_; }

 private:
  // How a step ended: its level (any message shown), or a conflict the caller asks about.
  // Messages wait until the transaction has been rolled back, so no lock is held while
  // the user reads them.
  struct Outcome {
    int message = 0;  // shown by the caller; 0 none
    std::string file;
    std::string key;
    std::string text;
    int error = 0;  // the driver's error, for %ErrorText
    std::string errorText;
    Level level = LevelContinue;
    bool conflict = false;  // a lock not obtained in time or the record changed elsewhere
    bool changedElsewhere = false;
    bool Failed() const { return message != 0 || level != LevelContinue || conflict; }
  };
  using LinkValues = std::vector<std::vector<rt::Value>>;  // per relation, per link

  static Level NotSetUp();
  void EnsureDeclared();
  Relation* FindRelation(const RelationManager& other);
  void Reachable(bool parentsToo, std::vector<RelationManager*>& set);
  Level OpenSet(const std::vector<RelationManager*>& set);
  static void CloseSet(const std::vector<RelationManager*>& set);
  static Outcome Failure(int message, std::string file, std::string key = {});
  static Outcome Conflict();
  Level Show(const Outcome& outcome);
  bool Framing() const { return USELOGOUT != 0; }

  Outcome Framed(bool deleting, bool replaceVersion);
  Outcome Begin(const std::vector<RelationManager*>& set);
  Outcome WriteRecord(bool deleting, const LinkValues& before);
  Outcome ActOnChildren(bool deleting, const LinkValues& before);
  Outcome ActOnChild(Relation& relation, bool deleting, const std::vector<rt::Value>& before);
  Outcome ChangeChild(Relation& relation, bool deleting, int action, const std::string& position);
  LinkValues CurrentLinkValues();
  bool LinksChanged(const Relation& relation, const std::vector<rt::Value>& before) const;
  bool ChildPositions(Relation& relation, const std::vector<rt::Value>& values,
                      std::vector<std::string>& positions);

  bool setUp_ = false;
  bool relatedOpen_ = false;
  bool fastScan_ = false;
  bool fastScanRelated_ = false;
  int lastChild_ = -1;                                // the relation AddLinkFields adds to
  std::vector<std::vector<RelationManager*>> opens_;  // what each Open opened
};

// The calling thread's relations object for a declared file; null when none is set up.
RelationManager* FindRelationManager(const rt::FileDeclaration& declaration);

}  // namespace fw
