#include "school/procedures/procedures.h"

namespace school {

void RegisterProcedures() {}

}  // namespace school
