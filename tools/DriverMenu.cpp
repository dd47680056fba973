/*
 * Finds where a menu item, named by a path of texts, sits in a frame's menu: its position among
 * the items at each level, and its command id. LocateMenuItem reads the frame's live menu bar when
 * this process can count its items. Otherwise it loads the menu resources of the executable file
 * as data. Either way FindMenuPlace walks one level per path element and matches item texts
 * without shortcuts or trailing spaces. On failure the reason names the items seen at the level
 * where the walk stopped.
 */
#include "tools/DriverMenu.h"

#include "tools/DriverWin32.h"

namespace drive::detail {

namespace {

// A menu item's text as a person reads it: no '&', no shortcut after a tab.
std::wstring MenuItemText(const std::wstring& text)
{
    // Keeps the text before the first tab (the whole text if there is none), applies
    // WithoutMnemonic, then drops trailing spaces.
    std::wstring out = WithoutMnemonic(text.substr(0, text.find(L'\t')));
    while (!out.empty() && out.back() == L' ')
        out.pop_back();
    return out;
}

// Both texts are normalised the same way. An item ending in "..." also matches the name without
// the dots: "Save As..." matches "Save As".
bool MenuTextMatches(const std::wstring& itemText, const std::wstring& wanted)
{
    const std::wstring item = MenuItemText(itemText);
    const std::wstring want = MenuItemText(wanted);
    if (item == want)
        return true;
    return item.size() > 3 && item.ends_with(L"...") && item.substr(0, item.size() - 3) == want;
}

// False with the reason in why when the path is not in this menu; the
// menu's own texts are read with GetMenuItemInfo, which works only for a
// menu of the calling process under Wine.
bool FindMenuPlace(HMENU menu, const std::vector<std::wstring>& path, MenuPlace& place, std::wstring& why)
{
    HMENU level = menu;
    for (size_t depth = 0; depth < path.size(); ++depth) {
        const int count = GetMenuItemCount(level);
        if (count < 0) {
            why = L"the menu cannot be read";
            return false;
        }
        // Counts the items before the match that were read and are not separators. With New, Open,
        // a separator and Exit, Exit's step is 2.
        int selectable = 0;
        bool found = false;
        std::wstring seen;
        for (int i = 0; i < count && !found; ++i) {
            wchar_t text[256] = {};
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_SUBMENU;
            info.dwTypeData = text;
            // One less than the zero-filled buffer, so the copied text always keeps a terminating
            // zero.
            info.cch = 255;
            if (!GetMenuItemInfoW(level, static_cast<UINT>(i), TRUE, &info))
                continue;
            if (info.fType & MFT_SEPARATOR)
                continue;
            seen += (seen.empty() ? L"" : L", ") + Quoted(MenuItemText(text));
            // The first matching item wins. The loop stops there, so later items are neither
            // matched nor added to seen.
            if (MenuTextMatches(text, path[depth])) {
                found = true;
                place.steps.push_back(selectable);
                // Only the last path element may be a command, and it gives the id. Every earlier
                // element must open a submenu, which becomes the next level.
                if (depth + 1 == path.size()) {
                    if (info.hSubMenu != nullptr) {
                        why = L"\"" + JoinPath(path) + L"\" opens a submenu; name one of its items";
                        return false;
                    }
                    place.id = static_cast<int>(info.wID);
                } else if (info.hSubMenu == nullptr) {
                    why = L"\"" + path[depth] + L"\" is a command, not a submenu";
                    return false;
                } else {
                    level = info.hSubMenu;
                }
            }
            ++selectable;
        }
        if (!found) {
            // The path above the failing level, used in the reason: failing at "X" in File >
            // Recent > X gives "under \"File > Recent\"".
            const std::vector<std::wstring> above(path.begin(), path.begin() + static_cast<long>(depth));
            why = L"no item \"" + path[depth] + L"\" " + (above.empty() ? L"in the menu bar" : L"under \"" + JoinPath(above) + L"\"") +
                  L"; its items are " + seen;
            return false;
        }
    }
    return true;
}

// The menu resources of an executable file, looked up without running it.
bool FindMenuPlaceInResources(const std::wstring& exe, const std::vector<std::wstring>& path, MenuPlace& place,
                              std::wstring& why)
{
    // Loaded as data and as an image resource, so none of the executable's code runs.
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        why = L"the menu of " + exe + L" cannot be read";
        return false;
    }
    std::vector<std::wstring> names;
    std::vector<WORD> ids;
    struct Names {
        std::vector<std::wstring>* names;
        std::vector<WORD>* ids;
    } collect{&names, &ids};
    // The callback sorts menu resource names into numeric ids and string names through the Names
    // struct passed as param. Returning TRUE keeps the enumeration going.
    EnumResourceNamesW(
        module, reinterpret_cast<LPCWSTR>(RT_MENU),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            auto* c = reinterpret_cast<Names*>(param);
            if (IS_INTRESOURCE(name))
                c->ids->push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
            else
                c->names->push_back(name);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&collect));
    bool found = false;
    // Kept only if no menu loads at all. Each menu that loads but lacks the path replaces it, so
    // the last one tried gives the reason.
    why = L"the program's executable has no menu";
    auto tryMenu = [&](LPCWSTR name) {
        HMENU menu = LoadMenuW(module, name);
        if (menu == nullptr)
            return;
        MenuPlace candidate;
        std::wstring reason;
        if (FindMenuPlace(menu, path, candidate, reason)) {
            place = candidate;
            found = true;
        } else {
            why = reason;
        }
        DestroyMenu(menu);
    };
    // Numeric ids are tried before string names, and the first menu that holds the path wins.
    for (WORD id : ids)
        if (!found)
            tryMenu(MAKEINTRESOURCEW(id));
    for (const std::wstring& name : names)
        if (!found)
            tryMenu(name.c_str());
    FreeLibrary(module);
    return found;
}

}  // namespace

// "File", "Open" gives "File > Open"; an empty path gives "".
std::wstring JoinPath(const std::vector<std::wstring>& path)
{
    std::wstring out;
    for (const std::wstring& part : path)
        out += (out.empty() ? L"" : L" > ") + part;
    return out;
}

MenuPlace LocateMenuItem(const Window& frame, const std::wstring& exe, const std::vector<std::wstring>& path)
{
    if (path.empty())
        throw Failure(L"an empty menu path");
    MenuPlace place;
    std::wstring why;
    // The live menu where it can be read (on Windows); else the menu the
    // executable's resources hold, whose positions the program keeps (it
    // only appends items and changes texts).
    HMENU live = GetMenu(frame.Handle());
    // A negative count means this process cannot read the live menu, so the resources are used
    // instead. A readable live menu without the path is not searched again in the resources.
    if (live != nullptr && GetMenuItemCount(live) >= 0) {
        if (FindMenuPlace(live, path, place, why))
            return place;
    } else if (FindMenuPlaceInResources(exe, path, place, why)) {
        return place;
    }
    throw Failure(L"no menu item " + JoinPath(path) + L" in " + frame.Describe() + L": " + why);
}

}  // namespace drive::detail
