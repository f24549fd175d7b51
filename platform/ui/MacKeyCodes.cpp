/*
 * Translates a key number through one constant hash map that lives inside the lookup function, so
 * nothing else can change it and calls share no other state.
 */
#include "platform/ui/MacKeyCodes.h"

#include <QtCore/Qt>

#include <unordered_map>

namespace platform {

int macKeyCode(int qtKey)
{
    // Built on the first call and kept. Several keys may share a code: Key_Plus and Key_Equal both
    // give 24, Key_Underscore and Key_Minus both 27, because Qt reports the shifted character as
    // its own key. Other shifted characters, such as Key_Exclam, have no row.
    static const std::unordered_map<int, int> codes{
        {Qt::Key_A, 0},        {Qt::Key_S, 1},         {Qt::Key_D, 2},          {Qt::Key_F, 3},
        {Qt::Key_H, 4},        {Qt::Key_G, 5},         {Qt::Key_Z, 6},          {Qt::Key_X, 7},
        {Qt::Key_C, 8},        {Qt::Key_V, 9},         {Qt::Key_B, 11},         {Qt::Key_Q, 12},
        {Qt::Key_W, 13},       {Qt::Key_E, 14},        {Qt::Key_R, 15},         {Qt::Key_Y, 16},
        {Qt::Key_T, 17},       {Qt::Key_1, 18},        {Qt::Key_2, 19},         {Qt::Key_3, 20},
        {Qt::Key_4, 21},       {Qt::Key_6, 22},        {Qt::Key_5, 23},         {Qt::Key_Equal, 24},
        {Qt::Key_9, 25},       {Qt::Key_7, 26},        {Qt::Key_Minus, 27},     {Qt::Key_8, 28},
        {Qt::Key_0, 29},       {Qt::Key_BracketRight, 30}, {Qt::Key_O, 31},     {Qt::Key_U, 32},
        {Qt::Key_BracketLeft, 33}, {Qt::Key_I, 34},    {Qt::Key_P, 35},         {Qt::Key_Return, 36},
        {Qt::Key_L, 37},       {Qt::Key_J, 38},        {Qt::Key_Apostrophe, 39}, {Qt::Key_K, 40},
        {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42}, {Qt::Key_Comma, 43},  {Qt::Key_Slash, 44},
        {Qt::Key_N, 45},       {Qt::Key_M, 46},        {Qt::Key_Period, 47},    {Qt::Key_Tab, 48},
        {Qt::Key_Space, 49},   {Qt::Key_QuoteLeft, 50}, {Qt::Key_Backspace, 51}, {Qt::Key_Escape, 53},
        {Qt::Key_Enter, 76},   {Qt::Key_Delete, 117},  {Qt::Key_Left, 123},     {Qt::Key_Right, 124},
        {Qt::Key_Down, 125},   {Qt::Key_Up, 126},      {Qt::Key_Plus, 24},      {Qt::Key_Underscore, 27},
    };
    const auto found = codes.find(qtKey);
    // The miss value must be negative because 0 is a real code: Key_A gives 0, so callers cannot
    // test the result for truth.
    return found == codes.end() ? -1 : found->second;
}

} // namespace platform
