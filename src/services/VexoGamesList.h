#pragma once
// The maker's games list, as the games answer is read: the answer is joined onto a prefix that opens a
// "gamesdata" member.
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "services/VexoGameListData.h"

namespace lip {

struct VexoGamesList {
    std::vector<VexoGameListData> gamesdata;

    // The store id of the first game whose package name is exactly the given one; empty when none is.
    std::string GetAppStoreId(const std::string& packageName) const;

    static void Describe(RecordFields<VexoGamesList>& f) { f.Field("gamesdata", &VexoGamesList::gamesdata); }
};

}  // namespace lip
