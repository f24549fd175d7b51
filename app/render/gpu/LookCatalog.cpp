/*
 * Answers a look's name and lookup picture from one constant table indexed by look type.
 */
#include "app/render/gpu/LookCatalog.h"

#include <array>

namespace {

struct Entry {
    const char *name;
    const char *lookupPicture;
};

// The position is the type number, so entries must not be reordered: Kyoto stands at index 16. The
// size is kLastType + 1.
constexpr std::array<Entry, 21> kLooks = {{
    {"None", ""},
    {"Water", ""},
    {"Classic", ""},
    {"B&W", ""},
    {"Vintage", ""},
    {"Forest", ""},
    {"", ""},
    {"Gold", ""},
    {"Sky", ""},
    {"Blur", ""},
    {"Grass", ""},
    {"Licorice", "lookup_Licorice.png"},
    {"Basalt", "lookup_Basalt.png"},
    {"Malachite", "lookup_Malachite.png"},
    {"Satie", "lookup_Gymnopedies.png"},
    {"Creek", "lookup_Creek.png"},
    {"Kyoto", "lookup_Kyoto.png"},
    {"Blue Velvet", "lookup_BlueVelvet.png"},
    {"Velde", "lookup_Velde.png"},
    {"Rosewood", "lookup_Rosewood.png"},
    {"Thames", "lookup_Thames.png"},
}};

} // namespace

QString LookCatalog::name(int type)
{
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (type < 0 || type > kLastType) return {};
    return QString::fromUtf8(kLooks[size_t(type)].name);
}

QString LookCatalog::lookupPicture(int type)
{
    if (type < 0 || type > kLastType) return {};
    return QString::fromLatin1(kLooks[size_t(type)].lookupPicture);
}
