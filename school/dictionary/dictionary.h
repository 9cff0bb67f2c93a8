// The school dictionary on each thread: its fourteen table and relations objects, made by
// SetUpDictionary and destroyed by TearDownDictionary on the thread that uses them, and
// reached through the thread's references (references.h).
#pragma once

#include "school/dictionary/references.h"
#include "school/dictionary/relations.h"
#include "school/dictionary/tables.h"

namespace school {

// Makes the calling thread's objects, points its references at them and sets them up; no
// file is opened. A second call without TearDownDictionary in between does nothing.
void SetUpDictionary();
// Tears down and destroys the calling thread's objects and clears its references; nothing
// happens when there are none. A thread that ends without it has them torn down when its
// data goes.
void TearDownDictionary();

}  // namespace school
