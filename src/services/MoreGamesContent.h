#pragma once
// One UI slot of the in-house ads: its rectangle (switching the rectangle's object shows and hides the slot), the
// picture (whose object also carries a button), the package its buttons open, and its download button.
#include <string>

#include "platform/core/ComponentType.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace lip {

struct MoreGamesContent {
    Ref<RectTransform> rect;
    Ref<Image> img;
    std::string appid;
    Ref<Button> btnDownload;

    static void Describe(RecordFields<MoreGamesContent>& f) {
        f.Field("rect", &MoreGamesContent::rect)
            .Field("img", &MoreGamesContent::img)
            .Field("appid", &MoreGamesContent::appid)
            .Field("btnDownload", &MoreGamesContent::btnDownload);
    }
};

}  // namespace lip
