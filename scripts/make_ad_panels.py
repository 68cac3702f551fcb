#!/usr/bin/env python3
"""Writes the main menu's advertising screens as one template: the
self-rendered native advert, the rewarded-video offer, the house advert of
our other games, the store's game-centre prompt, and the channel's
more-games and privacy buttons (domestic mode only).

The file it writes is committed; change the tables here and run it again
rather than editing the output by hand:

    python3 scripts/make_ad_panels.py            # writes assets/templates/menus/ads.json
    python3 scripts/make_ad_panels.py --check    # fails when the template is stale

The pictures it names are painted by scripts/make_ad_pictures.py.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_battle_content as battle  # noqa: E402  (the interface helpers)
from make_battle_content import button, call, comp, image, obj, rect, set_active, stretch, text  # noqa: E402

ROOT = "Adverts"
R = "@/" + ROOT

ORANGE = (0.85, 0.55, 0.2, 1)
PANEL = (0.05, 0.07, 0.12, 0.95)
GOLD = (1, 0.8, 0.2, 1)

# Our other games, as the house advert shows them: sprite, title, store id, tag line.
HOUSE_ADS = [
    ("ads/house/dragon_keep", "Dragon Keep", "dragonkeep", "Hold the walls against the dragon's brood."),
    ("ads/house/tide_raiders", "Tide Raiders", "tideraiders", "Sail the reefs, outwit the harbour forts."),
    ("ads/house/goblin_miners", "Goblin Miners", "goblinminers", "Dig deep, dig fast, dodge the cave-ins."),
]


def native_advert():
    ad = R + "/Native advert"
    picture = ad + "/Picture"
    return obj("Native advert", [
        rect([1, 0], pivot=[1, 0], pos=(-20, 12), size=(320, 250)),
        comp("Native_Selfad", adtext=picture + "/Button/Text", logo=picture + "/Logo", bg=picture,
             clickBtn=picture + "/Button", posid="0", adIndex=0, btnbgname="ads/native_button"),
        comp("ImageDownloadHelper"),
    ], [
        obj("Picture", [stretch(), comp("Image", color=[1, 1, 1, 1], preserveAspect=False)], [
            image("Logo", rect([1, 1], pivot=[1, 1], pos=(-8, -34), size=(48, 48)), raycast=False),
            obj("Button", [
                rect([0.5, 0], pivot=[0.5, 0], pos=(0, 10), size=(160, 40)),
                comp("Image", color=[1, 1, 1, 1]),
                comp("Button", onClick=[call("onAdClick", ad, "Native_Selfad")]),
            ], [text("Text", "", stretch(), size=20)]),
        ]),
    ])


def video_offer():
    offer = R + "/Video offer"
    return obj("Video offer", [stretch(), comp("RewardedVideo", AreYouSure=offer + "/Are you sure",
                                                Reward=offer + "/Reward")], [
        button("Offer button", rect([0, 1], pivot=[0, 1], pos=(230, -392), size=(200, 52)), "Watch a video",
               [call("AskPermission", offer, "RewardedVideo")], color=(0.3, 0.55, 0.3, 1), size=22,
               extra=[comp("ADGGType")]),
        obj("Are you sure", [rect([0.5, 0.5], size=(520, 220)), comp("Image", color=list(PANEL))], [
            text("Question", "Watch a short video for a reward?", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -24),
                                                                        size=(480, 80)), size=26),
            button("Watch", rect([0.5, 0], pos=(-110, 50), size=(180, 56)), "Watch",
                   [call("ShowRewardedVideo", offer, "RewardedVideo")], color=ORANGE, size=24),
            button("Cancel", rect([0.5, 0], pos=(110, 50), size=(180, 56)), "Not now",
                   [set_active(offer + "/Are you sure", False)], size=24),
        ], active=False),
        obj("Reward", [rect([0.5, 0.5], size=(520, 200)), comp("Image", color=list(PANEL))], [
            text("Thanks", "Thanks for watching!", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -30), size=(480, 60)),
                 size=30, color=GOLD),
            button("Close", rect([0.5, 0], pos=(0, 46), size=(180, 56)), "Close",
                   [set_active(offer + "/Reward", False)], color=ORANGE, size=24),
        ], active=False),
    ])


def house_advert():
    panel = R + "/House advert"
    ads = [obj("Ad %d" % (i + 1), [comp("CustomAd", AdSprite=s, Title=t, Link=l, TagLine=g)])
           for i, (s, t, l, g) in enumerate(HOUSE_ADS)]
    return obj("House advert", [
        rect([0, 0], pivot=[0, 0], pos=(20, 20), size=(300, 300)),
        comp("Image", color=list(PANEL)),
        comp("CustomAdsPanel", AllAds=[panel + "/Ads/" + a["name"] for a in ads], AdImage=panel + "/Picture",
             TitleText=panel + "/Title", TagLineText=panel + "/Tag line", _mainPanel=panel,
             storePageUrl="https://store.castlebattle.example/app?id="),
    ], [
        text("Heading", "From the makers of Castle Battle", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -6),
                                                                  size=(280, 26)), size=16, color=GOLD),
        obj("Picture", [rect([0.5, 1], pivot=[0.5, 1], pos=(0, -34), size=(150, 150)),
                        comp("Image", color=[1, 1, 1, 1], preserveAspect=True),
                        comp("Button", onClick=[call("OpenLink", panel, "CustomAdsPanel")])]),
        text("Title", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 84), size=(280, 32)), size=24),
        text("Tag line", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 48), size=(280, 40)), size=16),
        button("Have a look", rect([0.5, 0], pivot=[0.5, 0], pos=(-30, 8), size=(170, 36)), "Have a look",
               [call("OpenLink", panel, "CustomAdsPanel")], color=ORANGE, size=18),
        button("Close", rect([1, 0], pivot=[1, 0], pos=(-8, 8), size=(60, 36)), "X",
               [call("CloseAD", panel, "CustomAdsPanel")], size=18),
        obj("Ads", children=ads),
    ], scale=(0.8, 0.8, 1))  # drawn at 240 × 240 in the menu's bottom-left corner, under its buttons


def game_centre():
    centre = R + "/Game centre"
    return obj("Game centre", [stretch(), comp("QuarnScript", gamecenterLayer=centre + "/Dialog",
                                                btn1=centre + "/Prompt", btn2=centre + "/Prompt badge")], [
        button("Prompt", rect([0, 1], pivot=[0, 1], pos=(20, -392), size=(200, 52)), "Game centre",
               [call("clickbtn", centre, "QuarnScript")], color=(0.35, 0.4, 0.75, 1), size=22),
        image("Prompt badge", rect([0, 1], pivot=[0.5, 0.5], pos=(216, -396), size=(22, 22)), (0.9, 0.2, 0.2, 1),
              raycast=False),
        obj("Dialog", [rect([0.5, 0.5], size=(540, 240)), comp("Image", color=list(PANEL))], [
            text("Invite", "Visit the store's game centre today for a reward.",
                 rect([0.5, 1], pivot=[0.5, 1], pos=(0, -24), size=(500, 90)), size=26),
            button("Enter", rect([0.5, 0], pos=(-120, 50), size=(200, 56)), "Enter",
                   [call("open", centre, "QuarnScript"), set_active(centre + "/Dialog", False)], color=ORANGE,
                   size=24),
            button("Close", rect([0.5, 0], pos=(120, 50), size=(200, 56)), "Later",
                   [set_active(centre + "/Dialog", False)], size=24),
        ], active=False),
    ])


def channel_buttons():
    # The channel's own pages; MoreScript and YszcScripte hide them outside domestic mode.
    return [
        button("Channel more games", rect([0.5, 1], pivot=[0.5, 1], pos=(-87, -558), size=(166, 44)), "更多游戏",
               [call("clickMore", R + "/Channel more games", "MoreScript")], size=22, extra=[comp("MoreScript")]),
        button("Privacy policy", rect([0.5, 1], pivot=[0.5, 1], pos=(87, -558), size=(166, 44)), "隐私政策",
               [call("clickMore", R + "/Privacy policy", "YszcScripte")], size=22, extra=[comp("YszcScripte")]),
    ]


def adverts():
    return obj(ROOT, [stretch()], [native_advert(), game_centre(), house_advert()] + channel_buttons() + [video_offer()])


# The channel SDK's test panel: its buttons in the order of the ad manager's operations.
DEMO_BUTTONS = [
    ("showInsert", "Interstitial #1"), ("showInsertid", "Interstitial by id"), ("showInsertSize", "Interstitial, size 50"),
    ("showInsertVideo", "Full-screen video"), ("showVideo", "Rewarded video"), ("showBanner", "Banner"),
    ("hideBanner", "Hide banner"), ("showNative", "SDK native"), ("hidNative", "Hide SDK native"),
    ("showNativeImg", "Self-rendered native"), ("nativeImageBtnClicked", "Native tapped"), ("onEvent", "Event enterGame"),
    ("haoping", "Rate the game"), ("slts", "Age notice 16+"), ("more", "More games"), ("yszc", "Privacy policy"),
    ("enterGameCenter", "Game centre"), ("exitgame", "Exit game"),
]


def ad_manager_object():
    """The ad manager with its placeholders, for a run that starts in the test panel; a run that came
    through the start-up scene already has one, and this copy then removes itself."""
    tests = ["native", "nativeImg", "InsertTest", "bannerTest", "videoTest", "InsertVideo", "gameCenterDialog"]
    return obj("ADManager", [
        comp("ChannelSimulatorSettings", ggtype=1, languageType=1, videoFill=True, videoSeconds=5),
        comp("ADManager", Locale_area=1, hasMore=True, isApplication=False, startAdtime=0),
    ], [obj("Canvas_AD", [comp("Canvas", sortingOrder=50)], [
        image("Image", stretch(), (0, 0, 0, 0), raycast=False, active=False),
        obj("ADTest", children=[obj(n, [rect([0.5, 0], pivot=[0.5, 0], size=(640, 100))] if n == "bannerTest" else None)
                                for n in tests]),
    ])])


def demo_scene():
    demo = "@/Canvas/Demo"
    cols, w, h, gap = 3, 300, 52, 12
    buttons = []
    for i, (method, label) in enumerate(DEMO_BUTTONS):
        col, row = i % cols, i // cols
        arg = "demo-menu" if method == "showInsertid" else None
        buttons.append(button(label, rect([0, 1], pivot=[0, 1], pos=(col * (w + gap), -row * (h + gap)), size=(w, h)),
                              label, [call(method, demo, "Demo", argument=arg)], color=ORANGE, size=20))
    panel = obj("Demo", [stretch(), comp("Demo", goodnum=demo + "/Goods", btnName=demo + "/Title",
                                          menu=demo + "/Menu", nativeImg=demo + "/Native advert")], [
        text("Title", "Channel SDK test panel", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -16), size=(900, 50)), size=34,
             color=GOLD),
        text("Goods", "0", rect([1, 1], pivot=[1, 1], pos=(-24, -20), size=(200, 40)), size=28, align="MiddleRight"),
        obj("Menu", [rect([0, 1], pivot=[0, 1], pos=(24, -90), size=(cols * (w + gap), 420))], buttons),
        dict(native_advert(), active=False),
    ])
    # The native advert's references point into the demo panel here.
    native = panel["children"][-1]
    for c in native["components"]:
        if c["type"] == "Native_Selfad":
            for k in ("adtext", "logo", "bg", "clickBtn"):
                c[k] = c[k].replace(R + "/Native advert", demo + "/Native advert")
    for b in native["children"][0]["children"][1]["components"]:
        if b["type"] == "Button":
            b["onClick"][0]["target"] = demo + "/Native advert"
    return {"objects": [
        obj("Main Camera", [comp("Camera")], tag="MainCamera", position=(0, 10, -10), rotation=(30, 0, 0)),
        ad_manager_object(),
        obj("Canvas", [comp("Canvas")], [image("Background", stretch(), (0.11, 0.15, 0.23, 1)), panel]),
    ]}


def all_files():
    return {"templates/menus/ads.json": adverts(), "scenes/addemo.json": demo_scene()}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check that the template matches this script")
    args = ap.parse_args()
    return battle.sync(all_files(), args.check, "scripts/make_ad_panels.py", "templates")


if __name__ == "__main__":
    sys.exit(main())
