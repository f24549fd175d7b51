#pragma once
// The look types a clip keeps in its parameters (filterType): 0 none, 1-10
// built-in looks (6 has a chain of its own and is not offered), 11-20
// lookup looks. Any other number has no look.

#include <QtCore/QString>

class LookCatalog {
public:
    static constexpr int kFirstLookupType = 11;
    static constexpr int kLastType = 20;
    static constexpr int kShadowType = 6;

    // The name the look picker shows ("None" for 0); empty outside 0-20.
    static QString name(int type);
    // The lookup picture resource of a lookup look ("lookup_Kyoto.png" for
    // 16); empty for the other types.
    static QString lookupPicture(int type);
    // Whether the look picker offers the type.
    static bool isOffered(int type) { return type >= 0 && type <= kLastType && type != kShadowType; }
};
