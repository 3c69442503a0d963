#pragma once
// The default record of each of the 20 record types, from which every
// converted record starts.

namespace vesk {

// Makes TemplateTable anew with the 20 default records. Needs M.
void Initialize_TemplateTable();

}  // namespace vesk
