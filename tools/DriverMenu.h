// Finding a menu item of the program by its texts, for the walkthrough
// driver. Internal to the driver.
#pragma once

#include <string>
#include <vector>

#include "tools/Driver.h"

namespace drive::detail {

// Where a menu item is: its index among the selectable (non-separator)
// items at each level, and its command id.
struct MenuPlace {
    std::vector<int> steps;
    int id = 0;
};

// The item of the frame's menu bar; exe is the program's executable, whose
// menu resource stands in where the live menu cannot be read.
MenuPlace LocateMenuItem(const Window& frame, const std::wstring& exe, const std::vector<std::wstring>& path);
// "File > New Test".
std::wstring JoinPath(const std::vector<std::wstring>& path);

}  // namespace drive::detail
