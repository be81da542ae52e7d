#pragma once
// Downloads the pictures of the maker's own games when the settings arrive and keeps them in memory: the big ad
// (landscape and portrait), the small icon, the feature and exit pictures, and one icon per more-games entry.
// Every process start downloads them again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "services/InHouseAdsData.h"

namespace lip {

class VexoInHouseAds : public Component {
    LIP_COMPONENT(VexoInHouseAds, Component)
public:
    using InHouseAdsMoregamesReady = std::function<void()>;

    static VexoInHouseAds* instance;
    // Kept for listeners that want to hear when the more-games icons are in; nothing raises it yet.
    static std::vector<InHouseAdsMoregamesReady> InHouseAdsMoregamesReadyNotifies;

    bool disableAds = false;
    // Records are shared with their downloads, so a record dropped from the list meanwhile is never written freed.
    std::shared_ptr<InHouseAdsData> bigAdData = std::make_shared<InHouseAdsData>();
    std::shared_ptr<InHouseAdsData> bigAdDataPortrait = std::make_shared<InHouseAdsData>();
    std::shared_ptr<InHouseAdsData> smallAdData = std::make_shared<InHouseAdsData>();
    std::shared_ptr<InHouseAdsData> exitAdData = std::make_shared<InHouseAdsData>();
    std::shared_ptr<InHouseAdsData> featureAdData = std::make_shared<InHouseAdsData>();
    std::vector<std::shared_ptr<InHouseAdsData>> moregamesAdData;
    std::string imglink;  // ends in the image folder; the build's picture host unless the scene says otherwise

    VexoInHouseAds();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void ServerCallBack(const std::string& text);
    void StartAds();
    void LoadImage(std::shared_ptr<InHouseAdsData> data, const std::string& folder, const std::string& id,
                   std::function<void()> callback);

    // imglink + folder + "/" + id + ".jpg", the id percent-encoded so that no character of it can leave the
    // folder, start a query or a fragment, or break the request line.
    static std::string PictureAddress(const std::string& imglink, const std::string& folder, const std::string& id);

    static void Describe(Fields<VexoInHouseAds>& f) { f.Field("imglink", &VexoInHouseAds::imglink); }

private:
    Routine LoadPic(std::shared_ptr<InHouseAdsData> data, std::string folder, std::string id,
                    std::function<void()> callback);
    int settingsToken_ = 0;
};

}  // namespace lip
