#include "school/procedures/procedures.h"

#include "school/reports/reports.h"

namespace school {

void RegisterProcedures() {
  RegisterReports();
}

}  // namespace school
