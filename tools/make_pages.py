#!/usr/bin/env python3
"""Writes the reward page templates: assets/templates/LevelCompletePage.json, ResultPage.json and Leaderboard.json.

Both are laid out for the 1080 x 1920 reference canvas and are self-contained: their buttons call the page on
their own root, and their coin batches fly to the page's own coin counter. Run from anywhere:
    python3 tools/make_pages.py
"""
import json
import os

ROOT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates")


class Ids:
    def __init__(self):
        self.next = 100

    def new(self):
        self.next += 1
        return self.next


def rt(amin=(0.5, 0.5), amax=None, size=(0, 0), pos=(0, 0)):
    amax = amax or amin
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def text(s, size, color="#FFFFFFFF", align=None):
    t = {"type": "Text", "text": s, "fontSize": size, "color": color}
    if align:
        t["alignment"] = align
    return t


def img(color="#FFFFFFFF", sprite=None, **fields):
    i = {"type": "Image", "color": color}
    if sprite:
        i["sprite"] = sprite
    i.update(fields)
    return i


def button(root, method, argument=None):
    call = {"target": root, "method": method}
    if argument is not None:
        call["argument"] = argument
    return {"type": "Button", "onClick": [call]}


def obj(ids, name, comps, children=None, active=True, id_=None):
    o = {"id": id_ or ids.new(), "name": name, "components": comps}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def coin_counter(ids, icon_id, text_id):
    # The saved coins, top right: the amount starts right of the icon, so no digit sits under it.
    return [obj(ids, "CoinIcon", [rt((1, 1), (1, 1), (80, 80), (-300, -60)), img(sprite="Coin")], id_=icon_id),
            obj(ids, "TextCoins", [rt((1, 1), (1, 1), (230, 90), (-135, -60)), text("0", 52, align="MiddleLeft")],
                id_=text_id)]


# Pages grow into place when they open.
PAGE_MOTION = {"type": "PageMotion"}


def rounded(colour, corner):
    """A round sprite drawn sliced: rounded corners at any size."""
    return img(colour, sprite="Circle", imageType="Sliced", sliceBorder=corner)


def panel(ids):
    # The page's card behind its widgets, stretched over the content and inset from its edges; it starts below the
    # coin counter, which keeps to the backdrop above it.
    return obj(ids, "Panel", [rt((0, 0), (1, 1), (-40, -170), (0, -65)),
                              rounded("#3B1752FF", 70) | {"raycastTarget": False}])


# Content is laid out for this many canvas units around the page's centre and scaled to fit what the player sees:
# the safe area above the ad banner.
DESIGN = (1000, 1400)


def content(ids, children):
    return obj(ids, "Content", [rt(size=DESIGN), {"type": "FitToSafeArea", "designSize": list(DESIGN)}], children)


def coin_batch(ids, name, count, batch_id, target_id):
    coins, coin_ids = [], []
    for i in range(count):
        cid = ids.new()
        coin_ids.append(cid)
        coins.append(obj(ids, "Coin%d" % i, [rt(size=(80, 80)), img(sprite="Coin")], active=False, id_=cid))
    return obj(ids, name, [rt((0, 0), (1, 1)),
                           {"type": "CurrencyAnimation", "listOfCurrencyImage": coin_ids, "pointToGo": target_id}],
               coins, active=False, id_=batch_id)


def youtube_button(ids):
    # 250 coins once for subscribing to the maker's channel; it hides itself for good after the click.
    own = ids.new()
    return obj(ids, "YoutubeButton", [rt(size=(520, 100), pos=(0, -600)), img("#E8336EFF"),
                                      button(own, "ButtonYoutubeClick"), {"type": "YoutubeButton"}],
               [obj(ids, "Label", [rt(size=(340, 90), pos=(-40, 0)), text("SUBSCRIBE  +250", 42)]),
                obj(ids, "Icon", [rt(size=(64, 64), pos=(200, 0)), img(sprite="Coin")])], id_=own)


def level_complete_page():
    ids, root = Ids(), 1
    # Five zones of three kinds; each zone has a marker at its centre, a sibling of the needle.
    zones = [("Point2", -336, "#3DBB5CFF", "x2"), ("Point3", -168, "#3D8CEFFF", "x3"), ("Point5", 0, "#FF4F9AFF", "x5"),
             ("Point3", 168, "#3D8CEFFF", "x3"), ("Point2", 336, "#3DBB5CFF", "x2")]
    bar_children, markers, zone_ids = [], [], []
    for name, x, color, label in zones:
        zid = ids.new()
        zone_ids.append(zid)
        bar_children.append(obj(ids, "Zone" + label, [rt(size=(164, 110), pos=(x, 0)), img(color)],
                                [obj(ids, "Label", [rt((0, 0), (1, 1)), text(label, 44)])], id_=zid))
        mid = ids.new()
        markers.append(mid)
        bar_children.append(obj(ids, name, [rt(size=(2, 2), pos=(x, 0))], id_=mid))
    swing = {"type": "Animator", "controller": {
        "defaultState": "Swing",
        "states": [{"name": "Swing", "clip": {"loop": True, "length": 1.6, "curves": [
            {"property": "anchoredPosition", "keys": [[0, -400, 0], [0.8, 400, 0], [1.6, -400, 0]]}]}}],
        "transitions": []}}
    bar_children.append(obj(ids, "Needle", [rt(size=(18, 170), pos=(-400, 0)), img("#FFFFFFFF"), swing],
                            [obj(ids, "Tip", [rt(size=(44, 44), pos=(0, 100)), img(sprite="Circle")])], id_=13))
    children = [content(ids, [
        panel(ids),
        *coin_counter(ids, 10, 11),
        obj(ids, "Title", [rt(size=(960, 140), pos=(0, 470)), text("LEVEL COMPLETE!", 88, "#FFE066FF")]),
        obj(ids, "EarnedLabel", [rt(size=(800, 80), pos=(0, 340)), text("YOU EARNED", 48, "#FFFFFFCC")]),
        obj(ids, "EarnedIcon", [rt(size=(110, 110), pos=(-200, 220)), img(sprite="Coin")]),
        obj(ids, "TextGetMoney", [rt(size=(400, 130), pos=(70, 220)), text("0", 104, align="MiddleLeft")], id_=12),
        obj(ids, "Bar", [rt(size=(840, 110), pos=(0, 20)), img("#00000080")], bar_children),
        obj(ids, "ButtonClaim", [rt(size=(640, 160), pos=(0, -250)), rounded("#FFC629FF", 50), button(root, "ButtonClaim")],
            [obj(ids, "Label", [rt((0, 0), (1, 1)), text("CLAIM  (watch ad)", 54, "#3A2300FF")])], id_=14),
        obj(ids, "ButtonGet", [rt(size=(420, 110), pos=(0, -460)), img("#FFFFFF00"), button(root, "ButtonGetOnly")],
            [obj(ids, "Label", [rt((0, 0), (1, 1)), text("No, thanks", 46, "#FFFFFFCC")])], id_=15),
        obj(ids, "AtPoint", [rt(size=(10, 10), pos=(0, 220))], id_=17),
        coin_batch(ids, "BonusCoins", 10, 16, 10),
        youtube_button(ids),
    ])]
    page = {"id": root, "name": "LevelCompleted", "active": False,
            "components": [rt((0, 0), (1, 1)), img("#1A0A24E6"),
                           {"type": "LevelCompleted", "textCoins": 11, "textGetMoney": 12, "needle": 13,
                            "needleAnimator": 13, "xPoints": markers, "buttonGet": 15, "buttonClaim": 14,
                            "currencyAnimFinish": 16, "atPoint": 17, "zones": zone_ids}, PAGE_MOTION],
            "children": children}
    return {"name": "LevelCompletePage", "objects": [page]}


def result_page():
    ids, root = Ids(), 1

    def claim(name, idn, label, amount_id, argument, y, color):
        # The caption on the left half, the coin and the amount on the right half: nothing covers the figures.
        return obj(ids, name, [rt(size=(620, 150), pos=(0, y)), rounded(color, 50), button(root, "ButtonClaim", argument)],
                   [obj(ids, "Label", [rt(size=(290, 110), pos=(-155, 0)), text(label, 46, "#3A2300FF")]),
                    obj(ids, "Icon", [rt(size=(70, 70), pos=(45, 0)), img(sprite="Coin")]),
                    obj(ids, "Amount", [rt(size=(200, 90), pos=(190, 0)), text("0", 52, "#3A2300FF", align="MiddleLeft")],
                        id_=amount_id)], id_=idn)

    children = [content(ids, [
        panel(ids),
        *coin_counter(ids, 10, 11),
        obj(ids, "Title", [rt(size=(900, 140), pos=(0, 470)), text("GIFT", 96, "#FFE066FF")]),
        obj(ids, "Hint", [rt(size=(900, 80), pos=(0, 350)), text("A gift for every level you finish", 42, "#FFFFFFCC")]),
        obj(ids, "Bar", [rt(size=(800, 80), pos=(0, 220)), img("#00000099")], [
            obj(ids, "Fill", [rt((0, 0), (1, 1)), img("#FF4F9AFF", imageType="Filled", fillMethod="Horizontal",
                                                      fillOrigin=0, fillAmount=0)], id_=12),
            obj(ids, "Percent", [rt((0, 0), (1, 1)), text("0%", 48)], id_=13)]),
        claim("Claim1X", 14, "CLAIM", 15, 1, 30, "#FFFFFFFF"),
        claim("Claim2X", 16, "CLAIM x2", 17, 2, -160, "#FFC629FF"),
        obj(ids, "ButtonClose", [rt(size=(360, 100), pos=(0, -360)), img("#FFFFFF00"), button(root, "ButtonClose")],
            [obj(ids, "Label", [rt((0, 0), (1, 1)), text("Later", 44, "#FFFFFFCC")])]),
        coin_batch(ids, "GiftCoins", 8, 18, 10),
    ])]
    page = {"id": root, "name": "ResultPage", "active": False,
            "components": [rt((0, 0), (1, 1)), img("#1A0A24FF"),
                           {"type": "ResultPage", "currencyAnimation": 18, "claim1XStartPoint": 14,
                            "claim2XStartPoint": 16, "giftbar": 12, "textBarPercentage": 13, "textCoins": 11,
                            "textDefaultMoney": 15, "textBonusMoney": 17}, PAGE_MOTION],
            "children": children}
    return {"name": "ResultPage", "objects": [page]}


def leaderboard():
    # The rank-up list: 20 rows in a viewport that scrolls, the player's row riding over them, and a header and a
    # footer that run past the content's edges so rows scrolled out of the list are hidden on any screen shape.
    rows, players = 20, 84

    def widget(id_, name, rect, comps, children=None, active=True):
        o = {"id": id_, "name": name}
        if not active:
            o["active"] = False
        o["components"] = [rect] + comps
        if children:
            o["children"] = children
        return o

    def stretch(size=(0, 0)):
        return rt((0, 0), (1, 1), size)

    def row_text(id_, size, colour, inset, s=""):
        return widget(id_, "Text", stretch((-inset, 0)), [
            {"type": "Text", "text": s, "fontSize": size, "alignment": "MiddleLeft", "color": colour,
             "raycastTarget": False}])

    list_rows = [widget(100 + i, "Row%d" % i, rt(size=(900, 76), pos=(0, -players * i)),
                        [rounded("#F7DCE8FF" if i % 2 == 0 else "#FFF1F6FF", 24) | {"raycastTarget": False}],
                        [row_text(200 + i, 44, "#3A1630FF", 80, "..." if i == 0 else "")]) for i in range(rows)]
    player_row = widget(130, "PlayerRow", rt(size=(940, 80)), [rounded("#E8336EFF", 28) | {"raycastTarget": False}],
                        [row_text(230, 48, "#FFFFFFFF", 100)])
    viewport = widget(11, "Viewport", rt(size=(1000, 1260), pos=(0, -150)), [], [
        widget(10, "List", rt(size=(900, players)), [], list_rows + [player_row])])

    def edge(id_, name, top, children):
        r = rt((0, 1) if top else (0, 0), (1, 1) if top else (1, 0), (0, 700 if top else 760), (0, 400 if top else -400))
        r = {k: r[k] for k in ("type", "anchorMin", "anchorMax")} | {"pivot": [0.5, 1 if top else 0]} | \
            {k: r[k] for k in ("sizeDelta", "anchoredPosition")}
        return widget(id_, name, r, [{"type": "Image", "color": "#2A1030FF"}], children)

    def title(id_, name, s, size, colour, size_y, y):
        return widget(id_, name, rt((0.5, 1), size=(1000, size_y), pos=(0, y)),
                      [{"type": "Text", "text": s, "fontSize": size, "color": colour, "raycastTarget": False}])

    header = edge(20, "Header", True, [title(21, "Title", "LEADERBOARD", 80, "#FFFFFFFF", 110, -530),
                                       title(22, "Subtitle", "Your rank is going up!", 44, "#FFB3CCFF", 70, -620)])
    next_button = widget(31, "NextButton", rt(size=(440, 140), pos=(0, 210)), [
        rounded("#E8336EFF", 50), {"type": "Button", "onClick": [{"target": 1, "method": "ButtonLeaderboardNext"}]}],
        [widget(32, "Label", stretch(), [{"type": "Text", "text": "NEXT", "fontSize": 60, "alignment": "MiddleCenter",
                                          "color": "#FFFFFFFF", "raycastTarget": False}])], active=False)
    footer = edge(30, "Footer", False, [next_button])
    content_ = widget(9, "Content", rt(size=(1040, 1700)), [{"type": "FitToSafeArea", "designSize": [1040, 1700]}],
                      [viewport, header, footer])
    page = widget(1, "Leaderboard", stretch(), [
        {"type": "Image", "color": "#2A1030F2"}, {"type": "AudioSource", "clip": "collected"},
        {"type": "LeaderboardStyle1", "nextButton": 31, "leaderboardElements": [100 + i for i in range(rows)],
         "playerLContent": {"element": 130, "text": 230, "img": 130}, "audioLeaderboardUp": 1, "ySize": players,
         "rectL": 10}, PAGE_MOTION], [content_])
    return {"name": "Leaderboard", "objects": [page]}


def main():
    for name, doc in (("LevelCompletePage", level_complete_page()), ("ResultPage", result_page()),
                      ("Leaderboard", leaderboard())):
        with open(os.path.join(ROOT_DIR, name + ".json"), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
