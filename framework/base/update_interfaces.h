// What a record form's save path needs of the data half: the files it updates and the
// relation it changes or deletes through. The file and relation managers implement them.
#pragma once

#include "framework/base/levels.h"

namespace fw {

// A file a form writes. States are snapshots of the record buffer (memo and blob
// included) that the form compares against and returns to.
class UpdateFile {
 public:
  virtual ~UpdateFile() = default;

  virtual int SaveState() = 0;
  virtual void RestoreState(int state) = 0;
  virtual void FreeState(int state) = 0;
  virtual bool DiffersFromState(int state) = 0;
  // Primes the buffer for a new record with a new automatic number; keepValues leaves
  // the other fields as they are.
  virtual Level PrepareNewRecord(bool keepValues) = 0;
  // Gives back the automatic number primed and not yet saved; harmless when none is.
  virtual void CancelAutoNumber() = 0;
  // Validates and adds the buffer; any message is the file's own.
  virtual Level Insert() = 0;
};

// The form's primary file with its relations: referential actions, the transaction and
// the retry question are the relation's own.
class PrimaryRelation {
 public:
  virtual ~PrimaryRelation() = default;

  virtual Level Update() = 0;
  virtual Level Delete(bool ask) = 0;
  virtual void CancelAutoNumber() = 0;
};

}  // namespace fw
