#pragma once
// One of the maker's games as the games list names it.
#include <string>

#include "platform/core/FieldCodec.h"

namespace lip {

struct VexoGameListData {
    int sno = 0;
    std::string packageName;
    std::string appStoreId;

    static void Describe(RecordFields<VexoGameListData>& f) {
        using R = VexoGameListData;
        f.Field("sno", &R::sno).Field("packageName", &R::packageName).Field("appStoreId", &R::appStoreId);
    }
};

}  // namespace lip
