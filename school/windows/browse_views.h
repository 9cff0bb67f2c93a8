// The browse windows' views: each browse's primary file with its outer joins, read through
// the calling thread's files (rt::ThreadView). Each view reads only the fields its list
// shows or keeps hidden, so no view reads a memo or a photograph.
#pragma once

#include "runtime/files/view.h"

namespace school {

const rt::ViewDeclaration& BrowseClassesView();
const rt::ViewDeclaration& BrowseCoursesView();
const rt::ViewDeclaration& BrowseEnrollmentView();
const rt::ViewDeclaration& BrowseMajorsView();
const rt::ViewDeclaration& BrowseStudentsView();
const rt::ViewDeclaration& BrowseTeachersView();

}  // namespace school
