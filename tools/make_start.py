#!/usr/bin/env python3
"""Writes the start scene, assets/scenes/Start.json: the splash, the consent page, the loading page, and the
services that live for the whole process (settings fetch, games list, ad mediation, in-house ads and their
overlays), which keep themselves across scene loads.

    python3 tools/make_start.py

The overlays are laid out for the 1080 x 1920 reference canvas; the landscape ones for the 1920 x 1080 the same
canvas measures on a landscape screen.
"""
import json
import os
from scenegen import ROOT, write_json

# The name on the splash and the loading page is the one the build settings give the game everywhere else.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "config", "build_settings.json"),
          encoding="utf-8") as _settings:
    PRODUCT_NAME = json.load(_settings)["productName"]

PINK = "#FF7EB3FF"
DARK = "#5A1040FF"
ACCENT = "#E0115FFF"
DIM = "#1A0A24CC"

# Objects referred to across the tree get fixed ids; the rest are numbered from 1000 up.
CAMERA = 1
SPLASH = 10
SPLASH_LOGO = 11
CONSENT = 20
LOADING = 40
LOADING_LOGO = 41
BAR = 45
PERCENT = 46
PERCENT_BAR = 47
SEQUENCE = 60
SERVICES = 70
SITES = 900
SITES_DATA = 901
MEDIATION = 902
UI_CANVAS = 100
TOAST = 101
TOAST_TEXT = 102


class Ids:
    def __init__(self, start=1000):
        self.next = start

    def new(self):
        self.next += 1
        return self.next


ids = Ids()


def vec(*v):
    return [float(x) for x in v]


def obj(name, comps=None, children=None, active=True, id_=None, tag=None, transform=None):
    o = {"id": id_ if id_ is not None else ids.new(), "name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if transform:
        o["transform"] = transform
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def rt(amin=(0.5, 0.5), amax=None, size=(0, 0), pos=(0, 0)):
    amax = amax or amin
    return {"type": "RectTransform", "anchorMin": vec(*amin), "anchorMax": vec(*amax),
            "sizeDelta": vec(*size), "anchoredPosition": vec(*pos)}


def fill_rt():
    return rt((0, 0), (1, 1))


def text(s, size, color="#FFFFFFFF", align=None):
    t = {"type": "Text", "text": s, "fontSize": size, "color": color, "raycastTarget": False}
    if align:
        t["alignment"] = align
    return t


def img(color="#FFFFFFFF", sprite=None, hit=True, **fields):
    i = {"type": "Image", "color": color}
    if sprite:
        i["sprite"] = sprite
    if not hit:
        i["raycastTarget"] = False
    i.update(fields)
    return i


def button(*calls):
    return {"type": "Button", "onClick": [{"target": t, "method": m} for t, m in calls]}


def label(s, size, color="#FFFFFFFF"):
    return obj("Label", [fill_rt(), text(s, size, color)])


def text_button(name, caption, target, method, pos, size=(520, 130), color=ACCENT, caption_color="#FFFFFFFF",
                font=48, anchor=(0.5, 0.5)):
    return obj(name, [rt(anchor, size=size, pos=pos), img(color, "White"), button((target, method))],
               [label(caption, font, caption_color)])


def close_button(target, method, pos, anchor=(1, 1)):
    return obj("ButtonClose", [rt(anchor, size=(120, 120), pos=pos), img("#FFFFFFFF", "Circle"),
                               button((target, method))], [label("X", 56, DARK)])


def logo(id_, pos):
    return obj("Logo", [rt((0.5, 0.5), size=(140, 300), pos=pos), img(ACCENT, "White", hit=False)],
               [obj("Case", [rt((0.5, 0), size=(180, 170), pos=(0, -60)), img("#2E2433FF", "White", hit=False)])],
               id_=id_)


# ---------------------------------------------------------------------------------------------------------------
# The start pages.

def splash():
    return obj("SplashScreen", [fill_rt(), img(PINK)], [
        logo(SPLASH_LOGO, (0, 420)),
        obj("Title", [rt((0.5, 0.5), size=(1000, 200), pos=(0, -20)), text(PRODUCT_NAME.upper(), 104)]),
        obj("Subtitle", [rt((0.5, 0.5), size=(1000, 100), pos=(0, -150)), text("collect, colour, climb", 52)]),
    ], id_=SPLASH)


def consent():
    body = ("We show ads and count plays to keep\nthis game free. Please read our\n"
            "Privacy Policy and Terms of Use,\nthen accept to continue.")
    card = obj("Card", [rt((0.5, 0.5), size=(920, 1180), pos=(0, 20)), img("#FFFFFFFF", "White", hit=False)], [
        obj("Title", [rt((0.5, 1), size=(860, 120), pos=(0, -130)), text("BEFORE YOU PLAY", 68, DARK)]),
        obj("Body", [rt((0.5, 1), size=(860, 320), pos=(0, -380)), text(body, 42, DARK)]),
        text_button("ButtonPrivacyPolicy", "Privacy Policy", SEQUENCE, "ButtonClickPrivacyLink", (0, -40),
                    size=(600, 100), color="#00000000", caption_color="#2E7EE6FF", font=46),
        text_button("ButtonTermsOfUse", "Terms of Use", SEQUENCE, "ButtonClickTermsOfUse", (0, -160),
                    size=(600, 100), color="#00000000", caption_color="#2E7EE6FF", font=46),
        text_button("ButtonAccept", "ACCEPT & CONTINUE", SEQUENCE, "ButtonContinue", (0, -400), size=(700, 150),
                    font=52),
        close_button(SEQUENCE, "ButtonClose", (-40, -40)),
    ])
    return obj("ConsentPage", [fill_rt(), img(PINK)], [card], id_=CONSENT)


def loading():
    return obj("LoadingPage", [fill_rt(), img(PINK)], [
        logo(LOADING_LOGO, (0, 420)),
        obj("Title", [rt((0.5, 0.5), size=(1000, 200), pos=(0, -20)), text(PRODUCT_NAME.upper(), 104)]),
        obj("Percent", [rt((0.5, 0.2), size=(600, 100), pos=(0, 110)), text("0%", 64)], id_=PERCENT),
        obj("BarBack", [rt((0.5, 0.2), size=(760, 60)), img("#FFFFFF66", "White", hit=False)], [
            obj("Bar", [fill_rt(), img("#FFFFFFFF", "White", hit=False, imageType="Filled",
                                       fillMethod="Horizontal", fillAmount=0)], id_=BAR),
            obj("PercentOnBar", [fill_rt(), text("0%", 40, DARK)], id_=PERCENT_BAR),
        ]),
        obj("Loading", [rt((0.5, 0.2), size=(600, 80), pos=(0, -90)), text("LOADING", 44)]),
    ], active=False, id_=LOADING)


def sequence():
    return obj("StartSequence", [{
        "type": "PrivacyTermsOfUseUI", "splashScreen": SPLASH, "loading_Page": LOADING, "progressBar_LP": BAR,
        "loadingInt_LP": [PERCENT, PERCENT_BAR]}], id_=SEQUENCE)


def layout():
    # Tall phones have room above the title, tablets little: the logos move with the aspect ratio.
    entries = []
    for low, high, y in [(0.40, 0.49, 520), (0.50, 0.60, 420), (0.61, 0.80, 330)]:
        for target in (SPLASH_LOGO, LOADING_LOGO):
            entries.append({"range": vec(low, high), "objToPlace": target, "pos": vec(0, y, 0)})
    return obj("AspectLayout", [{"type": "VexoResAdjustor", "cam": CAMERA, "listOfAspectData": entries}])


# ---------------------------------------------------------------------------------------------------------------
# The services overlays.

def slot(name, size, icon_size, pos, download=True):
    """A picture slot: "IconMask/Icon" carries the picture and its button, "Download" the download button."""
    children = [obj("IconMask", [rt((0.5, 1), size=icon_size, pos=(0, -icon_size[1] / 2 - 20)),
                                 img("#FFFFFF33", "White", hit=False)], [
        obj("Icon", [fill_rt(), img("#FFFFFFFF"), button()]),
    ])]
    if download:
        children.append(obj("Download", [rt((0.5, 0), size=(size[0] - 40, 90), pos=(0, 65)), img(ACCENT, "White"),
                                         button()], [label("PLAY", 44)]))
    return obj(name, [rt((0.5, 0.5), size=size, pos=pos), img("#FFFFFF26", "White", hit=False)], children)


def content(slot_obj):
    """A MoreGamesContent record bound to a slot made by slot()."""
    icon = slot_obj["children"][0]["children"][0]["id"]
    download = slot_obj["children"][1]["id"] if len(slot_obj["children"]) > 1 else None
    return {"rect": slot_obj["id"], "img": icon, "appid": "", "btnDownload": download}


def more_games(portrait):
    if portrait:
        panel_size, feature_size, feature_pos = (980, 1640), (900, 440), (0, 450)
        cols, rows, cell, first = 3, 2, (280, 400), (-300, -50)
    else:
        panel_size, feature_size, feature_pos = (1760, 960), (560, 340), (-560, 120)
        cols, rows, cell, first = 3, 2, (320, 360), (-30, 170)
    feature = slot("FeatureAd", feature_size, (feature_size[0] - 40, feature_size[1] - 150), feature_pos)
    slots = []
    for r in range(rows):
        for c in range(cols):
            x = first[0] + c * (cell[0] + 20)
            y = first[1] - r * (cell[1] + 20)
            side = min(cell[0] - 60, cell[1] - 150)
            slots.append(slot(f"Slot{len(slots)}", cell, (side, side), (x, y)))
    title_y = panel_size[1] / 2 - 80
    panel = obj("Panel", [rt((0.5, 0.5), size=panel_size), img("#3A1438F2", "White", hit=True)], [
        obj("Title", [rt((0.5, 0.5), size=(800, 110), pos=(0, title_y)), text("MORE GAMES", 68)]),
        feature, *slots,
        close_button(UI_CANVAS, "ButtonCloseMoreGames", (-30, -30)),
    ])
    root = obj("MoreGamesPortrait" if portrait else "MoreGamesLandscape", [fill_rt(), img(DIM)], [panel],
               active=False)
    return root, [s["id"] for s in slots], content(feature)


def big_ad(portrait):
    size = (1000, 1778) if portrait else (1778, 1000)
    picture = obj("IconMask", [rt((0.5, 0.5), size=size), img("#00000000", hit=False)], [
        obj("Icon", [fill_rt(), img("#FFFFFFFF"), button()]),
    ])
    # Over the picture's lower edge in portrait; in its lower right corner in landscape, clear of the picture's text.
    place = rt((0.5, 0), size=(560, 130), pos=(0, 160)) if portrait else rt((1, 0), size=(460, 130), pos=(-340, 130))
    install = obj("Download", [place, img(ACCENT, "White"), button()], [label("INSTALL", 56)])
    root = obj("BigAdPortrait" if portrait else "BigAdLandscape", [fill_rt(), img("#000000E6")], [
        picture, install, close_button(UI_CANVAS, "ButtonCloseBigAd", (-50, -50)),
    ], active=False)
    return root, {"rect": root["id"], "img": picture["children"][0]["id"], "appid": "",
                  "btnDownload": install["id"]}


def exit_ad(portrait):
    panel_size, pic_size, pic_pos = ((920, 1400), (800, 800), (0, 60)) if portrait else ((1500, 900), (700, 700),
                                                                                        (-330, 0))
    picture = obj("IconMask", [rt((0.5, 0.5), size=pic_size, pos=pic_pos), img("#00000000", hit=False)], [
        obj("Icon", [fill_rt(), img("#FFFFFFFF"), button()]),
    ])
    if portrait:
        title = obj("Title", [rt((0.5, 1), size=(860, 120), pos=(0, -90)), text("LEAVING ALREADY?", 62)])
        install = text_button("Download", "PLAY THIS", None, None, (-200, -560), size=(380, 130))
        quit_ = text_button("ButtonQuit", "QUIT", UI_CANVAS, "ButtonQuit", (200, -560), size=(380, 130),
                            color="#8E8A99FF")
    else:
        title = obj("Title", [rt((0.5, 1), size=(700, 120), pos=(380, -120)), text("LEAVING ALREADY?", 62)])
        install = text_button("Download", "PLAY THIS", None, None, (380, 40), size=(480, 130))
        quit_ = text_button("ButtonQuit", "QUIT", UI_CANVAS, "ButtonQuit", (380, -140), size=(480, 130),
                            color="#8E8A99FF")
    install["components"][2] = button()
    panel = obj("Panel", [rt((0.5, 0.5), size=panel_size), img("#3A1438F2", "White")], [
        title, picture, install, quit_, close_button(UI_CANVAS, "ButtonCloseExitPic", (-30, -30)),
    ])
    root = obj("ExitAdPortrait" if portrait else "ExitAdLandscape", [fill_rt(), img(DIM)], [panel], active=False)
    return root, {"rect": root["id"], "img": picture["children"][0]["id"], "appid": "",
                  "btnDownload": install["id"]}


def services_canvas():
    mg_p, slots_p, feature_p = more_games(True)
    mg_l, slots_l, feature_l = more_games(False)
    big_p, big_p_content = big_ad(True)
    big_l, big_l_content = big_ad(False)
    exit_p, exit_p_content = exit_ad(True)
    exit_l, exit_l_content = exit_ad(False)
    toast = obj("Toast", [rt((0.5, 0), size=(940, 170), pos=(0, 330)), img("#1A0A24E6", "White", hit=False)], [
        obj("Text", [fill_rt(), text("", 44)], id_=TOAST_TEXT),
    ], active=False, id_=TOAST)
    ui = {"type": "VexoUI", "textToastMsg": TOAST_TEXT, "objToastMsg": TOAST,
          "rectMoreGamesP": mg_p["id"], "rectMoreGamesL": mg_l["id"],
          "listOfMoreGamesRectP": slots_p, "listOfMoreGamesRectL": slots_l,
          "featureAdContentP": feature_p, "featureAdContentL": feature_l,
          "bigAdContentP": big_p_content, "bigAdContentL": big_l_content,
          "exitAdContentP": exit_p_content, "exitAdContentL": exit_l_content}
    # Above every scene's own canvas.
    return obj("ServicesCanvas", [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5, "sortingOrder": 100},
        rt((0, 0), size=(0, 0)), ui, {"type": "BackKeyExitAd"},
    ], [mg_p, mg_l, big_p, big_l, exit_p, exit_l, toast], id_=UI_CANVAS)


def services():
    basic = {"sno": 0, "adsVisibility": 1, "packageName": "com.lipstickrush.game", "bigAd": "", "smallAd": "",
             "featureAd": "", "exitAd": "", "moregamesAd": "", "disableAdsVersions": "", "delayInAds": 30,
             "adsNetworkPriority": 0}
    site = "https://www.lipstickrush.invalid"
    sites = obj("SitesData", [{"type": "VexoSitesDataScriptable", "id": SITES_DATA, "listOfSitesData": [
        {"siteName": "lipstickrush", "website": site, "privacyPolicyUrl": site + "/privacy-policy.html",
         "termsOfUseUrl": site + "/terms-of-use.html",
         "urlPlayStoreAccount": "https://play.google.com/store/apps/dev?id=Lipstick+Rush+Games",
         "urlAppStoreAccount": ""}]}], id_=SITES)
    # JClikManagar keeps this root, and everything under it, for the whole process.
    return obj("Services", [
        {"type": "JClikManagar"}, {"type": "VexoBridge"}, {"type": "JAllCalls"},
        {"type": "VexoSettings", "jsonPrefix": "{\"basicSettings\":", "basicGameSettings": {"basicSettings": basic}},
        {"type": "VexoGames", "jsonPrefix": "{\"gamesdata\":", "sitesBasicData": SITES_DATA},
        {"type": "VexoInHouseAds"}, {"type": "VexoShare"},
    ], [sites, services_canvas()], id_=SERVICES)


def mediation():
    # Keeps itself across scene loads.
    return obj("VexoMediation", [{"type": "VexoMediation", "disableAds": False, "bannerPosition": "Bottom"}],
               id_=MEDIATION)


def start_scene():
    return {"name": "Start", "objects": [
        obj("Main Camera", [{"type": "Camera", "fieldOfView": 60, "backgroundColor": PINK}], tag="MainCamera",
            transform={"position": vec(0, 0, -10)}, id_=CAMERA),
        obj("Canvas", [{"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
                       rt((0, 0), size=(0, 0))], [consent(), loading(), splash()], id_=2),
        sequence(), layout(), services(), mediation(),
    ]}


def main():
    write_json("scenes/Start.json", start_scene())


if __name__ == "__main__":
    main()
