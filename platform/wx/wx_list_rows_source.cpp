// A list whose rows the program keeps: the window hands the source to the
// list, which asks it for the rows the toolkit draws.
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include "platform/wx/wx_item_list.h"

namespace platform::wx {

void WxWindow::ListSetRowSource(int id, const ListRowSource* source) {
    if (ItemList* list = List(id)) list->SetRowSource(source);
}

}  // namespace platform::wx
