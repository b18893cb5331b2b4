#!/usr/bin/env python3
"""Builds the demo content store in this folder: what `quorrel store serve` and the in-process store serve.

Standard library only, and deterministic: running it again gives the same bytes, so the committed output
only changes when this script does. Every picture, sound and video here is drawn or synthesised below.

    packs/catalog.json, packs/bundles/*.zip   the content packs (zip bundles) and their catalog
    data/data.xml, data/android_*.data        the content index and the versioned content packages
    data/pairs/*.xml|.dat                     the dataset pairs the content index names
    Tandrel/datasets/tandrel.xml|.dat         the dataset pair of the dataset download queue
    cards/*.png                               the printable cards (drawn by cards.py); the "tandrel" pair
                                              and the built-in ../streaming/Tracking/LandAnimals pair are
                                              built from them with `quorrel dataset build`
    version2/video/, video/, Tandrel/version1/video/   media
    api/zim/assetdata/<label>.json            the web service's asset-data answers
    maker/*.html                              the maker's pages (privacy policy, website, shop)

The file formats are described in docs/formats.md.

    python3 generate.py [--quorrel PATH]      PATH defaults to build/bin/quorrel of the repository; without
                                              that program the existing card pairs are kept as they are
"""
import argparse
import hashlib
import io
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import zipfile

sys.dont_write_bytecode = True  # keep the served folder free of caches
import cards  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pngfile  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "models"))
import make_models  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ZIP_TIME = (2024, 1, 1, 0, 0, 0)

# Every series label the app's series buttons use; the first three get richer packs.
SERIES = {
    "qw_dinosaurs": ["Tyrannosaurus", "Triceratops", "Stegosaurus"],
    "qw_periodictable": ["Hydrogen", "Helium", "Carbon", "Oxygen"],
    "qw_galaxy": ["Sun", "Earth", "Saturn"],
    "qw_landanimals": ["Elephant", "Lion"],
    "qw_prepositions": ["On", "Under"],
    "qw_geometry_measures": ["Cube", "Ruler"],
    "qw_demo": ["DemoCard"],
    "vy_demo_rubberstamp": ["Stamp"],
    "vy_zinnet": ["Marker"],
    "vy_rs_landanimals": ["Zebra"],
    "vy_rs_galaxy": ["Moon"],
}
PERIODIC_SCENE = "ARScene - PeriodicTable"


# ---- media ------------------------------------------------------------------------------------------

def png(width, height, pixel):
    return pngfile.from_pixels(width, height, pixel)
def card_picture(seed):
    """A 64 x 64 card: a coloured disc on a pale ground, the colour taken from the name."""
    h = hashlib.sha256(seed.encode()).digest()
    colour = (h[0] // 2 + 60, h[1] // 2 + 60, h[2] // 2 + 60, 255)

    def pixel(x, y):
        if x < 2 or y < 2 or x >= 62 or y >= 62:
            return (40, 40, 60, 255)
        if (x - 32) ** 2 + (y - 32) ** 2 <= 20 ** 2:
            return colour
        return (250, 240, 210, 255)

    return png(64, 64, pixel)


def wav(seconds, notes, rate=22050):
    """16-bit mono PCM: the notes (Hz) one after another, each with a soft start and end."""
    frames = int(seconds * rate)
    per = max(1, frames // len(notes))
    data = bytearray()
    for i in range(frames):
        note = notes[min(i // per, len(notes) - 1)]
        t = (i % per) / rate
        envelope = min(1.0, t * 40, (per / rate - t) * 40)
        value = int(0.4 * 32767 * envelope * math.sin(2 * math.pi * note * i / rate))
        data += struct.pack("<h", value)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(data)) + bytes(data)


def mp3_silence(seconds):
    """MPEG-1 Layer III, 44.1 kHz mono at 64 kbit/s, of silent frames (no side information, no data):
    a real MP3 stream of the given length that any decoder plays as silence."""
    frame = bytes([0xFF, 0xFB, 0x50, 0xC0]) + bytes(208 - 4)
    count = int(seconds * 44100 / 1152)
    # An ID3v2 tag up front names the file for players and lets readers spot it as MPEG audio at once.
    title = b"Song (demo store)"
    frame_tit2 = b"TIT2" + struct.pack(">I", len(title) + 1) + b"\x00\x00" + b"\x00" + title
    size = len(frame_tit2)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\x00\x00" + syncsafe + frame_tit2 + frame * count


def mp4(seconds, label):
    """An ISO media file with the boxes that carry its length (ftyp, moov/mvhd) and a small mdat. The
    player model reads the length from mvhd; there are no picture tracks to decode."""
    def box(kind, payload):
        return struct.pack(">I", 8 + len(payload)) + kind + payload

    timescale = 1000
    mvhd = struct.pack(">B3xIIII", 0, 0, 0, timescale, int(seconds * timescale))
    mvhd += struct.pack(">IH10x", 0x00010000, 0x0100)  # rate 1.0, volume 1.0
    mvhd += struct.pack(">9I", 0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000)  # unity matrix
    mvhd += bytes(24) + struct.pack(">I", 2)  # pre-defined, next track id
    ftyp = box(b"ftyp", b"isom" + struct.pack(">I", 512) + b"isomiso2mp41")
    moov = box(b"moov", box(b"mvhd", mvhd) + box(b"udta", box(b"name", label.encode())))
    return ftyp + moov + box(b"mdat", hashlib.sha256(label.encode()).digest() * 32)


# ---- templates and scenes ----------------------------------------------------------------------------

# The tag a series' content carries, by which the AR scene knows that content is in view.
SERIES_TAGS = {
    "qw_dinosaurs": "DINOSAURS", "qw_galaxy": "SPACE", "qw_landanimals": "LANDANIMALS",
    "qw_prepositions": "PREPOSITIONS", "qw_geometry_measures": "GEOMETRY", "vy_zinnet": "zinnet",
    "vy_rs_landanimals": "LANDANIMALS", "vy_rs_galaxy": "SPACE",
}


# The card's model stands on the card: models are drawn about a unit tall, cards are 10 cm wide.
MODEL_SCALE = 0.08


def template(name, title, label, sound):
    """A card's content: its 3D model from the pack (playing its idle animation), its caption, and its
    sound from the pack, played when the content is placed and again on a tap (ContentSound.Play)."""
    root = {
        "name": name,
        "position": [0, 0, 0],
        "rotation": [0, 0, 0],
        "scale": [1, 1, 1],
        "components": [
            {"type": "Canvas"},
            {"type": "Animator", "states": ["Idle", "Play"], "defaultState": "Idle",
             "transitions": [{"from": "Idle", "to": "Play", "when": "play"},
                             {"from": "Play", "to": "Idle", "when": "stop"}]},
            {"type": "AudioSource", "playOnAwake": False, "volume": 1.0},
            {"type": "ContentSound", "address": sound},
        ],
        "children": [
            {"name": "Caption", "position": [0, 0.1, 0],
             "components": [{"type": "Text", "text": title, "fontSize": 28}]},
            {"name": "Model", "scale": [MODEL_SCALE] * 3,
             "components": [{"type": "Model", "address": "%s/%s_model" % (label, name)}]},
        ],
    }
    if label in SERIES_TAGS:
        root["tag"] = SERIES_TAGS[label]
    return {"objects": [root]}


def series_content(label, intro):
    """The object the AR scene loads by the series' own label when it opens: with an intro video in the
    pack, a button that plays it (by address, released once it has played)."""
    root = {"name": "SeriesContent", "components": [{"type": "Canvas"}], "children": [quiz_category(label)]}
    if intro:
        root["components"] += [
            {"type": "VideoPlayer", "playOnAwake": False},
            {"type": "AddressableVideo", "videoClipRefs": [intro], "videoPlayer": "SeriesContent"},
        ]
        root["children"].append({"name": "IntroButton", "components": [
            # Below the back button, clear of the card in the middle of the screen.
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [20, -110], "sizeDelta": [170, 74]},
            {"type": "Image"},
            {"type": "Button", "interactable": True, "onClick": [
                {"target": "SeriesContent", "component": "AddressableVideo", "op": "PlayVideo", "arg": 0}]},
        ], "children": [{"name": "Label", "components": [
            {"type": "Text", "text": "Watch the intro", "fontSize": 24},
            {"type": "Localize", "term": "AR/WatchIntro"}]}]})
    return {"objects": [root]}


# ---- the card-answer quiz of a series' models ---------------------------------------------------------

# Each model's questions, unlocked one after another: (term, English, Japanese) and three answers, the
# right one first (the slots are shuffled when a question opens). Answers are (term, English, Japanese).
def _a(key, en, ja):
    return ("ModelQuiz/Answer/" + key, en, ja)


# Answers read as short phrases ("Only grass", "Four legs"), never a bare word that other screens show
# as it is, such as a quiz category's name.
MEAT, PLANTS = _a("Meat", "Meat", "おにく"), _a("Plants", "Leaves and plants", "はっぱや くさ")
FISH, GRASS, FRUIT = _a("Fish", "Only fish", "さかなだけ"), _a("Grass", "Only grass", "くさだけ"), _a("Fruit", "Only fruit", "くだものだけ")
TWO_LEGS, FOUR_LEGS = _a("TwoLegs", "On two legs", "2ほんの あしで"), _a("FourLegs", "On four legs", "4ほんの あしで")
FLEW = _a("Flew", "It flew", "そらを とんだ")
TWO, FOUR, SIX = _a("Two", "Two legs", "2ほん"), _a("Four", "Four legs", "4ほん"), _a("Six", "Six legs", "6ぽん")
ONE, THREE, FIVE = _a("One", "One horn", "1ぽん"), _a("Three", "Three horns", "3ぼん"), _a("Five", "Five horns", "5ほん")
WINGS, HORNS = _a("Wings", "Wings", "つばさ"), _a("Horns", "Horns", "つの")
STAR, PLANET = _a("Star", "It is a star", "ほしです"), _a("Planet", "It is a planet", "わくせいです")
MOON = _a("Moon", "It is a moon", "つきです")

QUIZ_QUESTIONS = {
    "Tyrannosaurus": [
        ("What did Tyrannosaurus eat?", "ティラノサウルスは なにを たべていた？", [MEAT, GRASS, FRUIT]),
        ("How did Tyrannosaurus walk?", "ティラノサウルスは どうやって あるいた？", [TWO_LEGS, FOUR_LEGS, FLEW]),
        ("What were its arms like?", "ティラノサウルスの うでは どんな うで？",
         [_a("Short", "Short", "みじかい"), _a("Long", "Long", "ながい"), WINGS])],
    "Triceratops": [
        ("How many horns did Triceratops have?", "トリケラトプスの つのは なんぼん？", [THREE, ONE, FIVE]),
        ("What did Triceratops eat?", "トリケラトプスは なにを たべていた？", [PLANTS, MEAT, FISH]),
        ("How did Triceratops walk?", "トリケラトプスは どうやって あるいた？", [FOUR_LEGS, TWO_LEGS, FLEW])],
    "Stegosaurus": [
        ("What is on the back of Stegosaurus?", "ステゴサウルスの せなかには なにが ある？",
         [_a("Plates", "Plates", "いた"), WINGS, HORNS]),
        ("What did Stegosaurus eat?", "ステゴサウルスは なにを たべていた？", [PLANTS, MEAT, FISH]),
        ("What is at the end of its tail?", "しっぽの さきには なにが ある？",
         [_a("Spikes", "Spikes", "とげ"), _a("Fin", "A fin", "ひれ"), _a("Feathers", "Feathers", "はね")])],
    "Sun": [
        ("What kind of thing is the Sun?", "たいようは なに？", [STAR, PLANET, MOON]),
        ("What does the Sun give us?", "たいようは なにを くれる？",
         [_a("LightHeat", "Light and heat", "ひかりと ねつ"), _a("Rain", "Rain", "あめ"), _a("Snow", "Snow", "ゆき")]),
        ("Is the Sun hot or cold?", "たいようは あつい？ つめたい？",
         [_a("VeryHot", "Very hot", "とても あつい"), _a("Cold", "Cold", "つめたい"), _a("Icy", "Icy", "こおりのよう")])],
    "Earth": [
        ("What covers most of the Earth?", "ちきゅうの ほとんどを おおっているのは？",
         [_a("Water", "Sea water", "うみの みず"), _a("Sand", "Sand", "すな"), _a("Ice", "Thick ice", "あつい こおり")]),
        ("What goes around the Earth?", "ちきゅうの まわりを まわっているのは？",
         [_a("MoonDoes", "The Moon does", "つき"), _a("SunDoes", "The Sun does", "たいよう"),
          _a("SaturnDoes", "Saturn does", "どせい")]),
        ("What is the Earth?", "ちきゅうは なに？", [PLANET, STAR, MOON])],
    "Saturn": [
        ("What is around Saturn?", "どせいの まわりに あるのは？",
         [_a("Rings", "Rings", "わ"), _a("Trees", "Trees", "き"), _a("Clouds", "Clouds", "くも")]),
        ("Is Saturn big or small?", "どせいは おおきい？ ちいさい？",
         [_a("VeryBig", "Very big", "とても おおきい"), _a("VerySmall", "Very small", "とても ちいさい"),
          _a("CarSize", "As big as a car", "くるまくらい")]),
        ("What is Saturn?", "どせいは なに？", [PLANET, STAR, MOON])],
    "Elephant": [
        ("What does an elephant pick up food with?", "ゾウは なにで たべものを つかむ？",
         [_a("Trunk", "Its trunk", "はな"), _a("Tail", "Its tail", "しっぽ"), _a("Ears", "Its ears", "みみ")]),
        ("What does an elephant eat?", "ゾウは なにを たべる？", [PLANTS, MEAT, FISH]),
        ("How many legs does an elephant have?", "ゾウの あしは なんぼん？", [FOUR, TWO, SIX])],
    "Lion": [
        ("What does a lion eat?", "ライオンは なにを たべる？", [MEAT, GRASS, FRUIT]),
        ("What sound does a lion make?", "ライオンの なきごえは？",
         [_a("Roar", "A roar", "ガオー"), _a("Moo", "A moo", "モー"), _a("Tweet", "A tweet", "ピヨピヨ")]),
        ("How many legs does a lion have?", "ライオンの あしは なんぼん？", [FOUR, TWO, SIX])],
}

# The series with a quiz: the quiz's root name, the field of EnableQuizCategory that holds it, its title.
QUIZ_SERIES = {
    "qw_dinosaurs": ("DinosaurQuiz", "dinosourQuiz", "ModelQuiz/Title/Dinosaurs"),
    "qw_galaxy": ("SpaceQuiz", "spaceQuiz", "ModelQuiz/Title/Space"),
    "qw_landanimals": ("LandAnimalsQuiz", "fourLandAnimalsQuiz", "ModelQuiz/Title/LandAnimals"),
}


QUIZ_UI = {
    "ModelQuiz/Open": ("Quiz me!", "クイズ"), "ModelQuiz/Close": ("Close", "とじる"), "ModelQuiz/Reset": ("Play again", "もういちど"),
    "ModelQuiz/Next": ("Next!", "つぎ！"), "ModelQuiz/Question1": ("Question 1", "もんだい 1"),
    "ModelQuiz/Question2": ("Question 2", "もんだい 2"), "ModelQuiz/Question3": ("Question 3", "もんだい 3"),
    "ModelQuiz/Title/Dinosaurs": ("Dinosaur quiz", "きょうりゅうクイズ"), "ModelQuiz/Title/Space": ("Space quiz", "うちゅうクイズ"),
    "ModelQuiz/Title/LandAnimals": ("Animal quiz", "どうぶつクイズ"),
    "ModelQuiz/Model/Tyrannosaurus": ("Tyrannosaurus", "ティラノサウルス"),
    "ModelQuiz/Model/Triceratops": ("Triceratops", "トリケラトプス"),
    "ModelQuiz/Model/Stegosaurus": ("Stegosaurus", "ステゴサウルス"),
    # Not the bare names, which the quiz games show untranslated among their answers.
    "ModelQuiz/Model/Sun": ("Our Sun", "たいよう"), "ModelQuiz/Model/Earth": ("Planet Earth", "ちきゅう"),
    "ModelQuiz/Model/Saturn": ("Planet Saturn", "どせい"), "ModelQuiz/Model/Elephant": ("The elephant", "ゾウ"),
    "ModelQuiz/Model/Lion": ("The lion", "ライオン"),
}


def quiz_phrases():
    """The quiz's phrases, term -> (English, Japanese): what the localisation tables must hold."""
    phrases = dict(QUIZ_UI)
    for model, questions in QUIZ_QUESTIONS.items():
        for i, (en, ja, answers) in enumerate(questions):
            phrases["ModelQuiz/%s/%d" % (model, i + 1)] = (en, ja)
            for term, aen, aja in answers:
                phrases[term] = (aen, aja)
    return phrases


def rect(anchor_min, anchor_max, pivot, position, size):
    return {"type": "RectTransform", "anchorMin": anchor_min, "anchorMax": anchor_max, "pivot": pivot,
            "anchoredPosition": position, "sizeDelta": size}


def quiz_template(series, root, models):
    """The quiz panel of a series: a "Quiz me!" button at the screen's edge opens it; a button per model
    opens that model's questions (each behind a lock until the one before is answered); a question fills
    three answer slots; after the last answer "Play again" locks them all again."""
    quiz = "SeriesContent/QuizCategory/" + root
    panel = quiz + "/Panel"
    templates = quiz + "/Answers"
    title_term = QUIZ_SERIES[series][2]
    answer_templates, model_objects, model_buttons, question_rows = [], [], [], []
    for m, model in enumerate(models):
        items, buttons = [], []
        for q, (en, ja, answers) in enumerate(QUIZ_QUESTIONS[model]):
            button = "Q%d" % (q + 1)
            button_path = "%s/Questions/%s/%s" % (panel, model, button)
            paths = []
            for a, (term, aen, aja) in enumerate(answers):
                name = "%s%d_%d" % (model, q + 1, a)
                path = "%s/%s" % (templates, name)
                paths.append(path)
                answer_templates.append({"name": name, "components": [
                    rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                    {"type": "Image", "color": [0.96, 0.93, 0.82, 1]},
                    {"type": "Button", "interactable": True},
                    {"type": "Animator", "states": ["Idle", "CorrectAnim", "Cross shake"], "defaultState": "Idle",
                     "stateLengths": {"CorrectAnim": 0.5, "Cross shake": 0.5}},
                    {"type": "QuizAnswerHandler", "answerStatusIcon": path + "/Status", "animatorStatus": path,
                     "answerForQuestionNo": q, "isAnswerCorrect": a == 0}],
                    "children": [
                        {"name": "Label", "components": [
                            rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-120, 0]),
                            {"type": "Text", "text": aen, "fontSize": 26, "alignment": 4},
                            {"type": "Localize", "term": term}]},
                        {"name": "Status", "active": False, "components": [
                            rect([1, 0.5], [1, 0.5], [1, 0.5], [-10, 0], [48, 48]),
                            {"type": "Image", "raycastTarget": False}]}]})
            items.append({"question": "%s %d" % (model, q + 1), "questionButton": button_path,
                          "lockAnimation": button_path, "questionString": "ModelQuiz/%s/%d" % (model, q + 1),
                          "answerItems": paths})
            buttons.append({"name": button, "components": [
                {"type": "Image"},
                # Locked until the manager opens the chain: only the question to answer is enabled.
                {"type": "Button", "enabled": False, "interactable": False, "onClick": [
                    {"target": quiz, "component": "QuizManager", "op": "GenerateQuestion"}]},
                {"type": "Animator", "states": ["Lock Anim", "Unlock Anim"], "defaultState": "Lock Anim",
                 "stateLengths": {"Lock Anim": 0.3, "Unlock Anim": 0.3}},
                {"type": "EnableNextQuiz", "QuestionObject": button_path, "NextQuestionObject": button_path + "/Next"}],
                "children": [label("Label", "Question %d" % (q + 1), "ModelQuiz/Question%d" % (q + 1), 24),
                             # A badge on the button's corner while it is the one to press.
                             {"name": "Next", "components": [
                                 rect([1, 1], [1, 1], [1, 1], [6, 10], [84, 30]),
                                 {"type": "Image", "color": [1.0, 0.8, 0.2, 1], "raycastTarget": False}],
                              "children": [{"name": "Label", "components": [
                                  rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                                  {"type": "Text", "text": "Next!", "fontSize": 18, "alignment": 4},
                                  {"type": "Localize", "term": "ModelQuiz/Next"}]}]}]})
        question_rows.append({"name": model, "active": m == 0, "components": [
            rect([0, 1], [1, 1], [0.5, 1], [0, -154], [-40, 64]),
            {"type": "HorizontalLayoutGroup", "spacing": 14}], "children": buttons})
        model_objects.append({"modelName": model, "viewableModel": "%s/Questions/%s" % (panel, model),
                              "quizItems": items})
        model_buttons.append({"name": "Open" + model, "components": [
            {"type": "Image"},
            {"type": "Button", "interactable": True, "onClick": [
                {"target": quiz, "component": "QuizManager", "op": "OpenQuiz", "arg": m}]}],
            "children": [label("Label", QUIZ_UI["ModelQuiz/Model/" + model][0], "ModelQuiz/Model/" + model, 24)]})
    slots = [{"name": "Slot%d" % i, "components": [rect([0, 1], [1, 1], [0.5, 1], [0, -74 * i], [0, 66])]}
             for i in range(3)]
    return {"name": root, "active": False, "components": [
        rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),  # the whole screen: its parts stand at its edges
        {"type": "AudioSource", "playOnAwake": False},
        {"type": "QuizManager", "correctSound": "Sounds/ding", "wrongSound": "Sounds/low",
         "correctSpriteIcon": "Sprites/quiz_right", "wrongSpriteIcon": "Sprites/quiz_wrong",
         "quizView": panel, "resetQuestionButton": panel + "/Reset", "questionText": panel + "/Question",
         "isRandomSort": True, "answerParentHolder": ["%s/Slots/Slot%d" % (panel, i) for i in range(3)],
         "modelObject": model_objects}],
        "children": [
            {"name": "QuizButton", "components": [
                # Under the photo buttons at the right edge, clear of the card.
                rect([1, 1], [1, 1], [1, 1], [-20, -362], [170, 74]),
                {"type": "Image"},
                {"type": "Button", "interactable": True, "onClick": [
                    {"target": panel, "component": "View", "op": "Show"}]}],
             "children": [label("Label", "Quiz", "ModelQuiz/Open")]},
            {"name": "Panel", "active": False, "components": [
                # The lower part of the screen: the card and its model stay in view above.
                rect([0, 0], [1, 0], [0.5, 0], [0, 20], [-40, 540]),
                {"type": "Image", "color": [0.16, 0.2, 0.32, 1]},
                {"type": "View", "category": "Quiz", "viewName": root}],
             "children": [
                {"name": "Title", "components": [
                    rect([0, 1], [1, 1], [0, 1], [24, -14], [-400, 56]),
                    {"type": "Text", "text": QUIZ_UI[title_term][0], "fontSize": 30, "alignment": 3,
                     "color": [1, 1, 1, 1]},
                    {"type": "Localize", "term": title_term}]},
                {"name": "Close", "components": [
                    rect([1, 1], [1, 1], [1, 1], [-16, -14], [150, 56]),
                    {"type": "Image"},
                    {"type": "Button", "interactable": True, "onClick": [
                        {"target": panel, "component": "View", "op": "Hide"}]}],
                 "children": [label("Label", "Close", "ModelQuiz/Close")]},
                {"name": "Models", "components": [
                    rect([0, 1], [1, 1], [0.5, 1], [0, -80], [-40, 64]),
                    {"type": "HorizontalLayoutGroup", "spacing": 14}], "children": model_buttons},
                {"name": "Questions", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])],
                 "children": question_rows},
                {"name": "Question", "components": [
                    rect([0, 1], [1, 1], [0.5, 1], [0, -226], [-60, 64]),
                    {"type": "Text", "text": "", "fontSize": 28, "alignment": 4, "color": [1, 1, 1, 1]}]},
                {"name": "Slots", "components": [rect([0, 1], [1, 1], [0.5, 1], [0, -298], [-80, 222])],
                 "children": slots},
                {"name": "Reset", "active": False, "components": [
                    # Beside Close, once every question is answered.
                    rect([1, 1], [1, 1], [1, 1], [-182, -14], [200, 56]),
                    {"type": "Image"},
                    {"type": "Button", "interactable": True, "onClick": [
                        {"target": quiz, "component": "QuizManager", "op": "ResetQuestion"}]}],
                 "children": [label("Label", "Play again", "ModelQuiz/Reset")]}]},
            {"name": "Answers", "active": False, "children": answer_templates}]}


def quiz_category(series):
    """Picks the quiz of the series the app is showing: the series' own template when it has one,
    and nothing (logged) for the others."""
    holder = {"name": "QuizCategory", "components": [{"type": "EnableQuizCategory"}], "children": []}
    if series in QUIZ_SERIES:
        root, field, _ = QUIZ_SERIES[series]
        holder["children"].append(quiz_template(series, root, SERIES[series]))
        holder["components"][0][field] = "SeriesContent/QuizCategory/" + root
    return holder


# ---- learning-scene cards ----------------------------------------------------------------------------

def label(name, text, term, size=24, active=True):
    return {"name": name, "active": active,
            "components": [{"type": "Text", "text": text, "fontSize": size}, {"type": "Localize", "term": term}]}


def ui_button(name, text, term, target, component, op, icon=None):
    children = [label("Label", text, term)]
    if icon:  # what the program strip shows for the command
        children.append(label("Child", icon[0], icon[1], 20, active=False))
    return {"name": name, "components": [
        {"type": "Image"},
        {"type": "Button", "interactable": True,
         "onClick": [{"target": target, "component": component, "op": op}]}], "children": children}


# The robot game's floor: 3 x 3 cells on the card, the goal at row 2, column 2.
ROBOT_CELL = 0.025


def robot_grid_template():
    root = "RobotGrid"
    robot = root + "/Robot"
    rows = []
    for r in range(3):
        cells = [{"name": "Cell%d%d" % (r, c), "position": [(c - 1) * ROBOT_CELL, 0, (r - 1) * ROBOT_CELL],
                  "rotation": [90, 0, 0], "scale": [ROBOT_CELL * 0.9] * 3,
                  "components": [{"type": "MeshRenderer", "shape": "Quad",
                                  "color": [0.35, 0.8, 0.45, 1] if (r, c) == (2, 2) else [1, 1, 1, 1]}]}
                 for c in range(3)]
        rows.append({"name": "Row%d" % r, "children": cells})
    arrows = [("Up", "Forward", "Robot/Forward", "buttonUp", ("↑", "Robot/IconForward")),
              ("Down", "Back step", "Robot/BackStep", "buttonDown", ("↓", "Robot/IconBackStep")),
              ("Left", "Turn left", "Robot/TurnLeft", "buttonLeft", ("↺", "Robot/IconLeft")),
              ("Right", "Turn right", "Robot/TurnRight", "buttonRight", ("↻", "Robot/IconRight")),
              ("Star", "Done", "Robot/Done", "buttonStar", ("★", "Robot/IconDone")),
              ("Go", "Go", "Robot/Go", "buttonGo", None),
              ("Undo", "Undo", "Robot/Undo", "buttonBack", None),
              ("Reset", "Reset", "Robot/Reset", "buttonReset", None)]
    controls = [ui_button(n, t, term, robot, "Grids_Robot", op, icon) for n, t, term, op, icon in arrows]
    panel = lambda name, text, term: {"name": name, "active": False, "children": [
        label("Title", text, term, 32),
        ui_button("Again", "Play again", "Robot/PlayAgain", robot, "Grids_Robot", "Restart")]}
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "TrackedCardEvents",
             "onFound": [{"target": root + "/Floor", "component": "GridsManager", "op": "Track", "arg": True}],
             "onLost": [{"target": root + "/Floor", "component": "GridsManager", "op": "Track", "arg": False}]},
        ],
        "children": [
            {"name": "Floor", "children": rows, "components": [
                {"type": "GridsManager", "rowList": [root + "/Floor/Row%d" % r for r in range(3)],
                 "Selected": {"name": "Selected", "color": [1.0, 0.8, 0.1, 1]},
                 "UnSelected": {"name": "UnSelected", "color": [1, 1, 1, 1]}}]},
            {"name": "Robot", "scale": [0.015] * 3, "components": [
                {"type": "AudioSource", "playOnAwake": False},
                {"type": "Grids_Robot", "EndRow": 2, "EndCol": 2,
                 "GoBtn": root + "/Controls/Go", "StarBtn": root + "/Controls/Star",
                 "BackBtn": root + "/Controls/Undo", "stepParent": root + "/Program",
                 "Blocker": root + "/Blocker", "ClearStage": root + "/Cleared", "Failed": root + "/Failed",
                 "audioClips": ["Sounds/ding", "Sounds/chime", "Sounds/low"]}],
             "children": [{"name": "Body", "position": [0, 0.5, 0],
                           "components": [{"type": "MeshRenderer", "shape": "Cube", "color": [0.3, 0.5, 0.95, 1]}]},
                          {"name": "Nose", "position": [0, 0.6, 0.55], "scale": [0.3, 0.3, 0.3],
                           "components": [{"type": "MeshRenderer", "shape": "Cube", "color": [0.95, 0.4, 0.2, 1]}]}]},
            {"name": "Controls", "components": [{"type": "HorizontalLayoutGroup"}], "children": controls},
            {"name": "Program", "components": [{"type": "HorizontalLayoutGroup"}]},
            {"name": "Blocker", "active": False, "components": [{"type": "Image"}],
             "children": [label("Running", "The robot is walking...", "Robot/Running")]},
            panel("Cleared", "Goal! Well done!", "Robot/Cleared"),
            panel("Failed", "Not the goal. Try again!", "Robot/Failed"),
        ],
    }]}


def heart_template():
    """The heart with its labels and zoom: the controller's stages played on the model's animator."""
    root = "Heart"
    controller = root
    states = ["Hearbeat", "HeartLabel1Open", "HeartLabel1Close", "HeartLabel2Open", "HeartLabel2Close"]
    button = lambda name, text, term, op, active=True: dict(
        ui_button(name, text, term, controller, "HeartController", op), active=active)
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "HeartController", "_heartAnimator": root + "/Model",
             "_interchangeAudioClip": root + "/Model", "resetObject": root + "/Model",
             "_imageTargetView": root + "/Info",
             "_openAnimationButton": root + "/Controls/Labels", "_closenAnimationButton": root + "/Controls/CloseLabels",
             "_zoomInButton": root + "/Controls/ZoomIn", "_zoomOutButton": root + "/Controls/ZoomOut"},
            {"type": "TrackedCardEvents",
             "onLost": [{"target": root, "component": "HeartController", "op": "ResetAll"}]},
        ],
        "children": [
            {"name": "Model", "position": [0, 0.03, 0], "scale": [0.05] * 3, "components": [
                {"type": "MeshRenderer", "shape": "Sphere", "color": [0.8, 0.12, 0.15, 1]},
                {"type": "Animator", "states": states, "defaultState": "Hearbeat",
                 "stateLengths": {s: 1.0 for s in states}},
                {"type": "AudioSource", "playOnAwake": False},
                {"type": "InterchangeAudioClipLabels", "labelAudioSource": root + "/Model",
                 "defaultAudioClip": "Sounds/chime"},
                {"type": "ResetModelObject", "local": True, "resetPosition": True, "resetRotation": True,
                 "resetScale": True, "objectEffector": root + "/Model",
                 "position": [0, 0.03, 0], "rotation": [0, 0, 0], "scale": [0.05, 0.05, 0.05]}]},
            {"name": "Controls", "components": [{"type": "HorizontalLayoutGroup"}], "children": [
                button("Labels", "Labels", "Heart/Labels", "PlayHeartAnim"),
                button("CloseLabels", "Close labels", "Heart/CloseLabels", "StopHeartAnim", False),
                button("ZoomIn", "Zoom in", "Heart/ZoomIn", "ZoomInAnim"),
                button("ZoomOut", "Zoom out", "Heart/ZoomOut", "ZoomOutAnim", False),
                button("Reset", "Reset", "Heart/Reset", "ResetAll")]},
            {"name": "Info", "active": False, "components": [{"type": "View", "viewName": "HeartInfo"}],
             "children": [label("Text", "The heart pumps blood around the body.", "Heart/Info")]},
        ],
    }]}


def transformation_grid_template():
    """A cube of 3 x 3 x 3 points coloured by where they stand, spinning until a finger holds it."""
    root = "TransformGrid"
    return {"objects": [{
        "name": root,
        "components": [{"type": "Canvas"}],
        "children": [
            label("Caption", "Transformation grid", "Grid/Caption"),
            {"name": "Point", "active": False, "scale": [0.3, 0.3, 0.3],
             "components": [{"type": "MeshRenderer", "shape": "Sphere"}]},
            {"name": "Grid", "position": [0, 0.04, 0], "scale": [0.015] * 3, "components": [
                {"type": "TransformationGrid", "prefab": root + "/Point", "gridResolution": 3},
                {"type": "BoxCollider", "size": [3, 3, 3]},
                {"type": "SpinObject", "speed": 30, "up": True, "enableRotate": True}]},
        ],
    }]}


def cube_sections_template():
    """A cube cut three ways, each cut a model with its name and description in a sliding panel, and the
    cube's orthographic projection beside its six views."""
    root = "CubeSections"
    viewer = root
    def solid(name, scale, colour, active=False):
        return {"name": name, "active": active, "position": [0, 0.03, 0], "scale": scale, "components": [
            {"type": "MeshRenderer", "shape": "Cube", "color": colour},
            {"type": "Animator", "states": ["Idle", "Cut"], "stateLengths": {"Idle": 1.0, "Cut": 1.0}}]}
    cut = lambda shape, name, description: {"shapeName": name, "shape": root + "/Shapes/" + shape,
                                            "narrationClip": "Sounds/chime", "description": description,
                                            "animationName": "Cut"}
    button = lambda name, text, term, op=None, active=True: dict(
        ui_button(name, text, term, viewer, "CrossSectionInfo", op) if op else
        {"name": name, "components": [{"type": "Image"}, {"type": "Button", "interactable": True}],
         "children": [label("Label", text, term)]}, active=active)
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "AudioSource", "playOnAwake": False},
            {"type": "CrossSectionInfo", "defaultShape": root + "/Shapes/Cube", "currentShape": root + "/Shapes/Cube",
             "horizontalButton": root + "/Cuts/Horizontal", "verticalButton": root + "/Cuts/Vertical",
             "diagonalButton": root + "/Cuts/Diagonal",
             "previousDescButton": root + "/Panel/Steps/Previous", "nextDescButton": root + "/Panel/Steps/Next",
             "narrationButton": root + "/Panel/Steps/Narration",
             "openPanelButton": root + "/Cuts/OpenPanel", "closePanelButton": root + "/Cuts/ClosePanel",
             "descriptionPanel": root + "/Panel",
             "crossSectionName": root + "/Panel/Title", "crossSectionDescription": root + "/Panel/Description",
             "horizontalCutInfoList": [
                 cut("Square", "Square", "A cut parallel to the base gives a square."),
                 cut("SmallSquare", "Square near the top", "Higher up the square stays the same size.")],
             "verticalCutInfoList": [cut("Rectangle", "Rectangle", "A cut from top to bottom gives a rectangle.")],
             "diagonalCutInfoList": [cut("Triangle", "Triangle", "A cut across three corners gives a triangle.")]},
            {"type": "OrthographicInfo", "orthographicButton": root + "/Views/Switch",
             "buttonText": root + "/Views/Switch/Label", "playableDirector": root + "/Views",
             "orthographicObject": root + "/Views/Projection", "sixViewObject": root + "/Views/SixViews"},
            {"type": "TrackedCardEvents",
             "onLost": [{"target": root, "component": "CrossSectionInfo", "op": "ResetShape"},
                        {"target": root, "component": "OrthographicInfo", "op": "ResetShape"}]},
        ],
        "children": [
            {"name": "Shapes", "children": [
                solid("Cube", [0.04] * 3, [0.55, 0.7, 0.95, 1], True),
                solid("Square", [0.04, 0.002, 0.04], [0.95, 0.75, 0.3, 1]),
                solid("SmallSquare", [0.04, 0.002, 0.04], [0.95, 0.6, 0.3, 1]),
                solid("Rectangle", [0.002, 0.04, 0.04], [0.4, 0.85, 0.5, 1]),
                solid("Triangle", [0.03, 0.002, 0.03], [0.9, 0.4, 0.5, 1])]},
            {"name": "Cuts", "components": [{"type": "HorizontalLayoutGroup"}], "children": [
                button("Horizontal", "Horizontal cut", "Sections/Horizontal"),
                button("Vertical", "Vertical cut", "Sections/Vertical"),
                button("Diagonal", "Diagonal cut", "Sections/Diagonal"),
                button("OpenPanel", "Show text", "Sections/OpenPanel"),
                button("ClosePanel", "Hide text", "Sections/ClosePanel", active=False)]},
            # The description panel at the foot of the screen: closed, only its title shows above the
            # edge; open, it slides up whole.
            {"name": "Panel", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                 "anchoredPosition": [0, -215], "sizeDelta": [-40, 300]},
                {"type": "Image", "color": [0.95, 0.95, 0.9, 1]}], "children": [
                {"name": "Title", "components": [
                    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                     "anchoredPosition": [0, -14], "sizeDelta": [-40, 56]},
                    {"type": "Text", "text": "", "fontSize": 28, "alignment": 4}]},
                {"name": "Description", "components": [
                    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                     "anchoredPosition": [0, -76], "sizeDelta": [-40, 110]},
                    {"type": "Text", "text": "", "fontSize": 22, "alignment": 1}]},
                {"name": "Steps", "components": [
                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                     "anchoredPosition": [0, 16], "sizeDelta": [-40, 76]},
                    {"type": "HorizontalLayoutGroup", "spacing": 14}], "children": [
                    button("Previous", "Previous", "Sections/Previous"),
                    button("Next", "Next", "Sections/Next"),
                    button("Narration", "Listen", "Sections/Listen")]}]},
            {"name": "Views", "components": [{"type": "PlayableDirector", "duration": 4.0}], "children": [
                {"name": "Projection", "position": [0.06, 0.03, 0], "scale": [0.02] * 3,
                 "components": [{"type": "MeshRenderer", "shape": "Cube", "color": [0.7, 0.7, 0.75, 1]}]},
                {"name": "SixViews", "active": False, "children": [
                    {"name": "View%d" % i, "position": [0.05 + 0.012 * (i % 3), 0.02 + 0.012 * (i // 3), 0],
                     "scale": [0.01, 0.01, 0.001],
                     "components": [{"type": "MeshRenderer", "shape": "Cube", "color": [0.8, 0.8, 0.85, 1]}]}
                    for i in range(6)]},
                {"name": "Switch", "components": [{"type": "Image"}, {"type": "Button", "interactable": True}],
                 "children": [{"name": "Label", "components": [{"type": "Text", "text": "6 Views"}]}]}]},
        ],
    }]}


# The block path's floor: 3 x 3 blocks on the card, named Block<row><column>; the character starts on
# Block00 facing +x, the goal is Block22 (Step forward twice, Turn left, Step forward twice).
PATH_GAP = 0.025


def anchored(anchor_y, y, height, width=0):
    """A rect across the screen (or `width` wide, centred) at a height from the top (anchor_y 1) or the
    bottom (anchor_y 0), clear of the card in the middle of the screen."""
    return {"type": "RectTransform", "anchorMin": [0 if not width else 0.5, anchor_y],
            "anchorMax": [1 if not width else 0.5, anchor_y], "pivot": [0.5, anchor_y],
            "anchoredPosition": [0, y], "sizeDelta": [width or -40, height]}


def block_path_template():
    """A character on floor blocks, moved by four buttons; Go replays the recorded moves and judges them."""
    root = "BlockPath"
    player, game = root + "/Player", root + "/Game"
    blocks = []
    for r in range(3):
        for c in range(3):
            blocks.append({"name": "Block%d%d" % (r, c), "position": [(c - 1) * PATH_GAP, 0, (r - 1) * PATH_GAP],
                           "rotation": [90, 0, 0], "scale": [PATH_GAP * 0.9] * 3,
                           "components": [{"type": "MeshRenderer", "shape": "Quad",
                                           "color": [0.35, 0.8, 0.45, 1] if (r, c) == (2, 2) else
                                           [0.95, 0.75, 0.3, 1] if (r, c) == (0, 0) else [0.85, 0.85, 0.9, 1]},
                                          {"type": "BoxCollider"}]})
    sensor = lambda name, z: {"name": name, "position": [0, 0, z], "components": [
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.004}, {"type": "Player_Trigger"}]}
    moves = [("TurnLeft", "Turn left", "Path/TurnLeft", player, "Player_Controller", "Left"),
             ("TurnRight", "Turn right", "Path/TurnRight", player, "Player_Controller", "Right"),
             ("StepForward", "Step forward", "Path/StepForward", player, "Player_Controller", "Up"),
             ("StepBack", "Step back", "Path/StepBack", player, "Player_Controller", "Down"),
             ("Undo", "Undo", "Path/Undo", player, "Player_Controller", "Revert"),
             ("Ready", "Ready", "Path/Ready", game, "Game_Controller", "ConfirmCommand"),
             ("Go", "Go", "Path/Go", game, "Game_Controller", "CheckAnswwer")]
    return {"objects": [{
        "name": root,
        "components": [{"type": "Canvas"}],
        "children": [
            {"name": "Blocks", "children": blocks},
            {"name": "Game", "components": [
                {"type": "Game_Controller", "StartingPoint": "Block00", "EndPoint": "Block22", "Player": player,
                 "Quad": [root + "/Blocks/" + b["name"] for b in blocks], "GoBtn": root + "/Controls/Go"}]},
            {"name": "Player", "position": [-PATH_GAP, 0, -PATH_GAP], "rotation": [0, 90, 0], "components": [
                {"type": "Player_Controller", "Blocker": root + "/Blocker",
                 "frontCollider": player + "/Front", "backCollider": player + "/Back"}],
             "children": [{"name": "Body", "position": [0, 0.008, 0], "scale": [0.012] * 3,
                           "components": [{"type": "MeshRenderer", "shape": "Cube", "color": [0.55, 0.3, 0.85, 1]}]},
                          {"name": "Nose", "position": [0, 0.01, 0.007], "scale": [0.004] * 3,
                           "components": [{"type": "MeshRenderer", "shape": "Cube", "color": [0.95, 0.4, 0.2, 1]}]},
                          sensor("Front", PATH_GAP), sensor("Back", -PATH_GAP)]},
            {"name": "Controls", "components": [anchored(0, 250, 90), {"type": "HorizontalLayoutGroup"}],
             "children": [ui_button(*m) for m in moves]},
            # Over the buttons while the character walks or looks around.
            {"name": "Blocker", "active": False, "components": [anchored(0, 240, 110), {"type": "Image"}],
             "children": [label("Walking", "Walking...", "Path/Walking")]},
        ],
    }]}


PLANETS = [  # name, x, size, colour, information texts
    ("Sun", 0.0, 0.03, [1.0, 0.8, 0.2, 1],
     ["The Sun is a star. Its light takes about eight minutes to reach the Earth.", "The Sun is very hot."]),
    ("Earth", 0.035, 0.012, [0.25, 0.5, 0.95, 1],
     ["The Earth is the third planet from the Sun. It is our home.", "The Earth has one moon."]),
    ("Saturn", -0.035, 0.018, [0.85, 0.75, 0.5, 1],
     ["Saturn is the sixth planet. Its rings are made of ice and rock.", "Saturn has many moons."]),
]


def planets_template():
    """Planets to tap: the first tap arms the selection, later taps name, narrate, explain and highlight a
    planet; the planets can open into their orbits and close again."""
    root = "Planets"
    planets = []
    for name, x, size, colour, info in PLANETS:
        planets.append({"name": name, "tag": "selectable", "position": [x, 0.025, 0], "scale": [size] * 3,
                        "components": [
                            {"type": "MeshRenderer", "shape": "Sphere", "color": colour},
                            {"type": "SphereCollider", "radius": 0.5},
                            {"type": "AudioSource", "playOnAwake": False},
                            {"type": "AudioPlaylistSequence", "objectAudioSource": root + "/Model/" + name,
                             "objectAudioClips": ["Sounds/ding", "Sounds/chime"]},
                            {"type": "InfoRaycastSelector", "infoNumber": 0, "infoContent": root + "/Info/Text",
                             "modelScriptableObject": {"objectName": name, "objectCategory": 1, "InfoObject": info}}]})
    planets[2]["children"] = [{"name": "Rings", "scale": [1.7, 0.05, 1.7], "components": [
        {"type": "MeshRenderer", "shape": "Cube", "color": [0.75, 0.7, 0.55, 1]}]}]
    control = lambda name, text, term, op: ui_button(name, text, term, root, "SelectionManager", op)
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "SelectionManager", "enableHighlight": True,
             "highlightMaterial": {"name": "Highlight", "color": [0.4, 1.0, 0.9, 1]},
             "objectModel": root + "/Model", "isAnimated": True, "animate": root + "/Model",
             "animationName": "Orbits", "objectRaycastName": root + "/SelectedName",
             "uiviewCategory": "Planets", "uiviewName": "PlanetInfo"}],
        "children": [
            {"name": "Model", "components": [
                {"type": "Animator", "states": ["Still", "Orbits", "OrbitsReversed"], "defaultState": "Still",
                 "stateLengths": {"Still": 1.0, "Orbits": 1.0, "OrbitsReversed": 1.0}}],
             "children": planets},
            {"name": "SelectedName", "components": [anchored(0, 350, 50),
                                                    {"type": "Text", "text": "", "fontSize": 32, "color": [1, 1, 1, 1]}]},
            {"name": "Info", "active": False,
             "components": [anchored(1, -370, 90), {"type": "Image"},
                            {"type": "View", "category": "Planets", "viewName": "PlanetInfo"}],
             "children": [{"name": "Text", "components": [{"type": "Text", "text": "", "fontSize": 24}]}]},
            {"name": "Controls", "components": [anchored(0, 250, 90), {"type": "HorizontalLayoutGroup"}], "children": [
                control("InfoSwitch", "Keep the information", "Planets/KeepInfo", "SetHideInfo"),
                control("HideInfo", "Hide the information", "Planets/HideInfo", "HideInfo"),
                control("Open", "Orbits", "Planets/Open", "OpenAnimation"),
                control("Close", "Close orbits", "Planets/Close", "CloseAnimation")]},
        ],
    }]}


def action_panel_template():
    """The action buttons that follow the series of the model on screen, with a first-time instruction."""
    root = "ActionPanel"
    button = lambda name, text, term: {"name": name, "components": [
        {"type": "Image"}, {"type": "Button", "interactable": True}], "children": [label("Label", text, term)]}
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "ButtonInfoManager", "objectButtonPanel": root + "/Buttons", "instructionView": root + "/Instruction",
             "buttonOpenAnimation": root + "/Buttons/Row/Animation", "buttonOpenInfo": root + "/Buttons/Row/Info",
             "buttonQuiz": root + "/Buttons/Row/Quiz", "buttonEnableARView": root + "/Buttons/Row/ARView"}],
        "children": [
            {"name": "Caption", "components": [
                anchored(1, -290, 50),
                {"type": "Text", "text": "Show a card beside this one", "fontSize": 24, "color": [1, 1, 1, 1]},
                {"type": "Localize", "term": "Actions/Caption"}]},
            {"name": "Buttons", "components": [anchored(0, 250, 90),
                                              {"type": "View", "viewName": "ActionButtons", "startHidden": True}],
             "children": [{"name": "Row", "components": [{"type": "HorizontalLayoutGroup"}], "children": [
                 button("Animation", "Animation", "Actions/Animation"),
                 button("Info", "Information", "Actions/Info"),
                 button("Quiz", "Take the quiz", "Actions/Quiz"),
                 button("ARView", "AR view", "Actions/ARView")]}]},
            {"name": "Instruction", "components": [anchored(1, -370, 150), {"type": "Image"},
                                                   {"type": "View", "viewName": "ActionInstruction", "startHidden": True},
                                                   {"type": "VerticalLayoutGroup"}],
             "children": [label("Text", "These buttons tell you more about the model.", "Actions/Instruction"),
                          ui_button("Close", "OK", "Actions/OK", root + "/Instruction", "View", "Hide")]},
        ],
    }]}


SPACE_FACTS = [  # name, built-in model, sound, title category, one text per tab (" " has no tab)
    ("Earth", "Scriptable Objects/Models/PlanetEarth", "Sounds/chime", "Planets",
     ["The Earth is the planet we live on.", "Water covers most of the Earth.", " "]),
    ("Saturn", "Scriptable Objects/Models/PlanetSaturn", "Sounds/ding", "RingedPlanets",
     ["Saturn is the second biggest planet.", "Its rings are made of ice and rock.",
      "Saturn is so light it could float on water."]),
]


def space_info_template():
    """Planets made by name from their records, with tabbed facts (a tab per text) and a title."""
    root = "SpaceInfo"
    records = [{"objectName": n, "objectCategory": 1, "objectPrefab": prefab, "objectSound": sound,
                "InfoObject": info} for n, prefab, sound, _, info in SPACE_FACTS]
    tabs = [dict(ui_button("Tab%d" % k, "Fact %d" % (k + 1), "Space/Fact%d" % (k + 1), root, "ModelInfoManager",
                           "ChangeTextValue"), active=False) for k in range(3)]
    for k, tab in enumerate(tabs):
        tab["components"][1]["onClick"][0]["arg"] = k
    choose = []
    for name, _, _, category, _ in SPACE_FACTS:
        button = ui_button("Make" + name, name, "Space/" + name, root + "/Titles", "DisplayTitleOnSelection",
                           "DisplayTitleBasedCategorySelection")
        button["components"][1]["onClick"][0]["arg"] = category
        button["components"].append({"type": "GenerateObjectOnClick", "prefabName": name})
        choose.append(button)
    title = lambda name, text, term: {"name": name, "components": [
        {"type": "Text", "text": text, "fontSize": 28, "color": [1, 1, 1, 1]}, {"type": "Localize", "term": term}]}
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "AudioSource", "playOnAwake": False},
            {"type": "ModelInfoManager", "parentPrefab": root + "/Stage", "modelScriptableObjects": records,
             "modelSound": root, "objectNameText": root + "/Facts/Name", "textInfo": root + "/Facts/Text",
             "canvasInfo": root + "/Facts", "categoryButton": [root + "/Facts/Tabs/Tab%d" % k for k in range(3)]}],
        "children": [
            {"name": "Stage", "position": [0, -0.03, 0]},  # below the facts, seen from the front
            {"name": "Titles", "components": [anchored(0, 350, 50),
                                             {"type": "DisplayTitleOnSelection", "titleCategory": [
                                                 {"categoryName": "Planets", "titleObjects": [root + "/Titles/Planet"]},
                                                 {"categoryName": "RingedPlanets",
                                                  "titleObjects": [root + "/Titles/Ringed"]}]}],
             "children": [title("Planet", "A rocky planet", "Space/Rocky"),
                          title("Ringed", "A planet with rings", "Space/Ringed")]},
            {"name": "Facts", "components": [anchored(1, -370, 200), {"type": "Image"}, {"type": "VerticalLayoutGroup"}],
             "children": [{"name": "Name", "components": [{"type": "Text", "text": "", "fontSize": 30}]},
                          {"name": "Text", "components": [{"type": "Text", "text": "", "fontSize": 24}]},
                          {"name": "Tabs", "components": [{"type": "HorizontalLayoutGroup"}], "children": tabs}]},
            {"name": "Choose", "components": [anchored(0, 250, 90), {"type": "HorizontalLayoutGroup"}],
             "children": choose},
        ],
    }]}


BEETLE_PARTS = {  # group -> [(part, position, scale, colour)]; every part is outlined with its group
    "Head": [("Face", [0, 0.047, 0], [0.016] * 3, [0.3, 0.18, 0.12, 1]),
             ("LeftFeeler", [-0.005, 0.058, 0], [0.002, 0.012, 0.002], [0.25, 0.15, 0.1, 1]),
             ("RightFeeler", [0.005, 0.058, 0], [0.002, 0.012, 0.002], [0.25, 0.15, 0.1, 1])],
    "Wings": [("LeftWing", [-0.009, 0.02, -0.004], [0.016, 0.038, 0.004], [0.9, 0.2, 0.15, 1]),
              ("RightWing", [0.009, 0.02, -0.004], [0.016, 0.038, 0.004], [0.9, 0.2, 0.15, 1])],
    "Legs": [("Leg%d" % i, [side * 0.024, 0.02 + dy, 0], [0.018, 0.003, 0.003], [0.2, 0.2, 0.2, 1])
             for i, (side, dy) in enumerate([(-1, -0.012), (-1, 0), (-1, 0.012), (1, -0.012), (1, 0), (1, 0.012)])],
}


def beetle_template():
    """A beetle whose parts are rimmed a group at a time: a button per group, and one that clears them."""
    root = "Beetle"
    groups = []
    for group, parts in BEETLE_PARTS.items():
        groups.append({"name": group, "children": [
            {"name": part, "position": position, "scale": scale, "components": [
                {"type": "MeshRenderer", "shape": "Sphere" if group != "Legs" else "Cube", "color": colour},
                {"type": "Outline", "outlineWidth": 0, "outlineColor": [0, 0, 0, 0]}]}
            for part, position, scale, colour in parts]})
    body = {"name": "Body", "position": [0, 0.02, 0], "scale": [0.026, 0.04, 0.012],
            "components": [{"type": "MeshRenderer", "shape": "Sphere", "color": [0.3, 0.1, 0.08, 1]}]}
    buttons = []
    for group in BEETLE_PARTS:
        button = ui_button("Show" + group, group, "Beetle/" + group, root, "ObjectOutlineSelection", "ChangeOutline")
        button["components"][1]["onClick"][0]["arg"] = root + "/Model/" + group
        buttons.append(button)
    buttons.append(ui_button("Clear", "Clear", "Beetle/Clear", root, "ObjectOutlineSelection", "ResetOutline"))
    return {"objects": [{
        "name": root,
        "components": [{"type": "Canvas"},
                       {"type": "ObjectOutlineSelection",
                        "parentsOutline": [root + "/Model/" + group for group in BEETLE_PARTS]}],
        "children": [
            {"name": "Model", "children": [body] + groups},
            {"name": "Caption", "components": [
                anchored(1, -290, 50),
                {"type": "Text", "text": "Choose a part of the beetle", "fontSize": 24, "color": [1, 1, 1, 1]},
                {"type": "Localize", "term": "Beetle/Caption"}]},
            {"name": "Controls", "components": [anchored(0, 250, 90), {"type": "HorizontalLayoutGroup"}],
             "children": buttons},
        ],
    }]}


TRICERATOPS_FACTS = ["Triceratops had three horns on its face.", "It ate plants with its sharp beak.",
                     "Its head was one of the biggest of any land animal."]
INFO_TAB_GROUPS = ["Space", "Dinosaurs", "Seasons", "Animals"]  # the panel's tab groups, by series


def triceratops_template():
    """A dinosaur on its card hands its record to an information panel whose tabs and background follow
    the series: the dinosaurs' tab group opens, a tab shows one fact, Listen replays the narration."""
    root = "Triceratops"
    record = {"objectName": "Triceratops", "objectCategory": 3, "objectSound": "Sounds/chime",
              "InfoObject": TRICERATOPS_FACTS}
    shape = lambda name, position, scale, colour, kind="Sphere": {
        "name": name, "position": position, "scale": scale,
        "components": [{"type": "MeshRenderer", "shape": kind, "color": colour}]}
    green, horn = [0.35, 0.6, 0.3, 1], [0.95, 0.9, 0.75, 1]
    # The narration is the card's own source, two levels up (the swap takes it as its primary).
    model = {"name": "Dinosaur", "position": [-0.01, 0.03, 0], "components": [
        {"type": "InterchangeAudioSource"}, {"type": "InfoSetup"}], "children": [
        shape("Body", [0, 0, 0], [0.04, 0.022, 0.022], green),
        shape("Head", [0.026, 0.004, 0], [0.016, 0.016, 0.02], green),
        shape("Frill", [0.02, 0.012, 0], [0.004, 0.022, 0.026], [0.8, 0.5, 0.3, 1], "Cube"),
        shape("HornLeft", [0.036, 0.012, -0.005], [0.012, 0.002, 0.002], horn, "Cube"),
        shape("HornRight", [0.036, 0.012, 0.005], [0.012, 0.002, 0.002], horn, "Cube"),
        shape("Nose", [0.036, 0.004, 0], [0.006, 0.002, 0.002], horn, "Cube")] + [
        shape("Leg%d" % i, [x, -0.014, 0], [0.006, 0.014, 0.006], green, "Cube")
        for i, x in enumerate([-0.013, -0.005, 0.005, 0.013])]}
    groups = []
    for g, group in enumerate(INFO_TAB_GROUPS):
        tabs = []
        for k in range(3):
            tab = ui_button("Tab%d" % k, "Fact %d" % (k + 1), "Space/Fact%d" % (k + 1), root + "/Panel",
                            "InfoManager", "ChangeTextValue")
            tab["components"][1]["onClick"][0]["arg"] = k
            tabs.append(tab)
        groups.append({"name": group + "Tabs", "components": [{"type": "HorizontalLayoutGroup"}], "children": tabs})
    return {"objects": [{
        "name": root,
        "components": [{"type": "Canvas"}, {"type": "AudioSource", "playOnAwake": False, "clip": "Sounds/chime"},
                       # Places nothing (the model is already on the card): it carries the card's record.
                       {"type": "InstantiateOnTracked", "modelParent": root + "/Holder", "modelScriptableObject": record}],
        "children": [
            {"name": "Holder", "children": [model]},
            {"name": "Panel", "components": [
                anchored(0, 350, 190), {"type": "Image"}, {"type": "VerticalLayoutGroup"},
                {"type": "InfoManager", "backgroundImage": root + "/Panel",
                 "spaceBackground": "Sprites/arrow_left", "dinosaurBackground": "Sprites/firstrun_page2",
                 "fourSeasonsBackground": "Sprites/firstrun_page3", "landAnimalsBackground": "Sprites/firstrun_page1",
                 "buttonHolder": [root + "/Panel/" + g + "Tabs" for g in INFO_TAB_GROUPS],
                 "objectNameText": root + "/Panel/Name", "textInfo": root + "/Panel/Text"}],
             "children": [{"name": "Name", "components": [{"type": "Text", "text": "", "fontSize": 30}]},
                          {"name": "Text", "components": [{"type": "Text", "text": "", "fontSize": 24}]}] + groups},
            {"name": "Controls", "components": [anchored(0, 250, 90), {"type": "HorizontalLayoutGroup"}], "children": [
                ui_button("Tell", "Tell me", "Dino/Tell", root + "/Holder/Dinosaur", "InfoSetup", "SetDataToInfoManager"),
                ui_button("Listen", "Listen", "Dino/Listen", root + "/Holder/Dinosaur", "InfoSetup", "ReplaAudioSource"),
                ui_button("Reset", "Start again", "Dino/Reset", root + "/Panel", "InfoManager", "ResetText")]},
        ],
    }]}


# Cards whose content is a learning scene of its own, by series label.
SCENE_CARDS = {
    "qw_demo": {"RobotGrid": robot_grid_template, "Heart": heart_template,
                "TransformGrid": transformation_grid_template, "CubeSections": cube_sections_template,
                "BlockPath": block_path_template, "Planets": planets_template,
                "ActionPanel": action_panel_template, "SpaceInfo": space_info_template,
                "Beetle": beetle_template, "Triceratops": triceratops_template},
}


# The element cards of the built-in "ElementCards" pair: (target, element).
ELEMENT_CARDS = [("Hydrogen", "Hydrogen"), ("Hydrogen2", "Hydrogen"), ("Oxygen", "Oxygen"), ("Oxygen2", "Oxygen"),
                 ("Carbon", "Carbon")]


def quiz_button(name, label, term, on_click):
    return {"name": name, "components": [{"type": "Image"}, {"type": "Button", "interactable": True, "onClick": on_click}],
            "children": [{"name": "Label", "components": [{"type": "Text", "text": label},
                                                          {"type": "Localize", "term": term}]}]}


def normal_mode_start(name, quiz_scene):
    return {"name": name, "components": [{"type": "NormalMode_Start", "scene": quiz_scene,
                                          "loadingScreenObj": "Canvas/LoadingScreen",
                                          "LoadingBar": "Canvas/LoadingScreen/Bar",
                                          "Percentagetext": "Canvas/LoadingScreen/Text",
                                          "NormalCanvas": "Canvas", "Intruction": "Canvas/Instruction"}]}


def periodic_scene(elements):
    # Each cell places its element's model, a template of the pack, by address; the first is there at once.
    cells = []
    for i, element in enumerate(elements):
        cells.append({"name": element, "position": [i * 1.5, 0, 0],
                      "components": [
                          {"type": "Image"},
                          {"type": "Button", "interactable": True, "onClick": [
                              {"target": "Placer", "component": "AddresableReferenceLoader",
                               "op": "LoadReferenceByIndex", "arg": i}]}],
                      "children": [{"name": "Label", "components": [
                          {"type": "Text", "text": element, "fontSize": 24}]}]})
    return {
        "name": PERIODIC_SCENE,
        "objects": [
            {"name": "PeriodicTableCamera", "components": [{"type": "TrackingCamera"}, {"type": "Camera", "fieldOfView": 50}]},
            # In normal mode an element card shows its atom wherever it was last seen: its handler
            # ignores tracking.
            {"name": "ElementCards", "components": [{"type": "ElementCardLoader", "dataSetName": "ElementCards",
                                                      "version": 0, "atomTemplate": "Templates/Atom",
                                                      "cards": [{"target": t, "element": e} for t, e in ELEMENT_CARDS]}]},
            {"name": "Templates", "active": False, "children": [
                {"name": "Atom", "scale": [0.03] * 3, "components": [{"type": "MeshRenderer", "shape": "Sphere"}]}]},
            {"name": "Light", "rotation": [40, -30, 0], "components": [{"type": "Light"}]},
            {"name": "PeriodicCube", "position": [0, -0.55, 2.6],
             "components": [{"type": "Model", "address": "qw_periodictable/PeriodicCube_model"}]},
            {"name": "Placer", "components": [
                {"type": "AddresableReferenceLoader",
                 "assetReferences": ["qw_periodictable/" + e for e in elements]}]},
            # The scene waits paused and silent behind its instruction; each AR card quiz is opened by a
            # normal-mode start that names it.
            normal_mode_start("NormalMode", "ARQuiz - CameraTrack"),
            normal_mode_start("NormalModeZone", "ARQuiz - AnswerZone"),
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Title", "components": [{"type": "Text", "text": "Periodic Table", "fontSize": 36}]},
                {"name": "Elements", "components": [{"type": "HorizontalLayoutGroup"}], "children": cells},
                {"name": "Instruction", "children": [
                    {"name": "Text", "components": [{"type": "Text", "text": "Tap an element to see it, or play a quiz."}]},
                    quiz_button("Start", "Start", "CardQuiz/Start", [
                        {"target": "NormalMode", "component": "NormalMode_Start", "op": "Unmute"},
                        {"target": "Canvas/Instruction", "component": "SceneObject", "op": "SetActive", "arg": False}])]},
                {"name": "Quizzes", "components": [{"type": "HorizontalLayoutGroup"}], "children": [
                    quiz_button("CardQuiz", "Card quiz: show the cards", "CardQuiz/OpenConfirm", [
                        {"target": "NormalMode", "component": "NormalMode_Start", "op": "LoadScreenExample"}]),
                    quiz_button("AnswerZoneQuiz", "Card quiz: the answer area", "CardQuiz/OpenZone", [
                        {"target": "NormalModeZone", "component": "NormalMode_Start", "op": "LoadScreenExample"}]),
                    quiz_button("ChemistryQuiz", "Chemistry quiz", "CardQuiz/OpenQuizzes", [
                        {"target": "NormalMode", "component": "NormalMode_Start", "op": "ChangeQuizScene"}])]},
                {"name": "LoadingScreen", "active": False, "children": [
                    {"name": "Bar", "components": [{"type": "Image", "fillAmount": 0}]},
                    {"name": "Text", "components": [{"type": "Text", "text": ""}]}]},
                {"name": "Loader", "components": [{"type": "SceneLoader"}]},
                {"name": "Back", "components": [
                    {"type": "Image"},
                    {"type": "Button", "interactable": True, "onClick": [
                        {"target": "Canvas/Loader", "component": "SceneLoader", "op": "LoadSceneAsync",
                         "arg": "HomeScene"}]},
                ], "children": [{"name": "Label", "components": [{"type": "Text", "text": "Back"}]}]},
            ]},
        ],
    }


def dumps(value):
    return json.dumps(value, indent=2, ensure_ascii=False) + "\n"


# ---- writing -----------------------------------------------------------------------------------------

def zip_bytes(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    return buffer.getvalue()


def write(path, data):
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(full, "wb") as f:
        f.write(data)
    return data


def build_packs():
    bundles, assets = [], []

    def add_bundle(name, entries, dependencies=()):
        data = write("packs/bundles/%s.zip" % name, zip_bytes(entries))
        bundles.append({"name": name, "file": "bundles/%s.zip" % name, "size": len(data),
                        "sha256": hashlib.sha256(data).hexdigest(), "dependencies": list(dependencies)})

    # Sounds every series pack shares.
    add_bundle("shared_sounds", [("audio/Tap.wav", wav(0.15, [880])), ("audio/Cheer.wav", wav(0.6, [523, 659, 784]))])
    for clip in ("Tap", "Cheer"):
        assets.append({"address": "shared/" + clip, "kind": "audio", "bundle": "shared_sounds",
                       "path": "audio/%s.wav" % clip, "labels": ["shared"]})

    for label, cards in SERIES.items():
        entries = []
        rich = label in ("qw_dinosaurs", "qw_periodictable", "qw_galaxy")
        for i, card in enumerate(cards):
            path = "templates/%s.template.json" % card
            sound = "%s/%s_sound" % (label, card) if rich else "shared/Cheer"
            entries.append((path, dumps(template(card, card, label, sound))))
            assets.append({"address": "%s/%s" % (label, card), "kind": "template", "bundle": label,
                           "path": path, "labels": [label]})
            entries.append(("models/%s.glb" % card, make_models.build(card)))
            assets.append({"address": "%s/%s_model" % (label, card), "kind": "model", "bundle": label,
                           "path": "models/%s.glb" % card, "labels": [label]})
            if rich:
                entries.append(("textures/%s.png" % card, card_picture(label + card)))
                assets.append({"address": "%s/%s_picture" % (label, card), "kind": "texture", "bundle": label,
                               "path": "textures/%s.png" % card, "labels": [label]})
                entries.append(("audio/%s.wav" % card, wav(0.5, [330 + 55 * i, 440 + 55 * i])))
                assets.append({"address": "%s/%s_sound" % (label, card), "kind": "audio", "bundle": label,
                               "path": "audio/%s.wav" % card, "labels": [label]})
        if rich:
            entries.append(("video/%s_intro.mp4" % label, mp4(4.0, label)))
            assets.append({"address": "%s/Intro" % label, "kind": "video", "bundle": label,
                           "path": "video/%s_intro.mp4" % label, "labels": [label], "duration": 4.0})
        path = "templates/%s.series.template.json" % label
        entries.append((path, dumps(series_content(label, "%s/Intro" % label if rich else None))))
        assets.append({"address": label, "kind": "template", "bundle": label, "path": path, "labels": [label]})
        for card, make in SCENE_CARDS.get(label, {}).items():
            path = "templates/%s.template.json" % card
            entries.append((path, dumps(make())))
            assets.append({"address": "%s/%s" % (label, card), "kind": "template", "bundle": label,
                           "path": path, "labels": [label]})
        if label == "qw_periodictable":
            entries.append(("models/PeriodicCube.glb", make_models.build("PeriodicCube")))
            assets.append({"address": "qw_periodictable/PeriodicCube_model", "kind": "model", "bundle": label,
                           "path": "models/PeriodicCube.glb", "labels": [label]})
            entries.append(("scenes/PeriodicTable.scene.json", dumps(periodic_scene(cards))))
            assets.append({"address": "qw_periodictable/PeriodicTableScene", "kind": "scene",
                           "bundle": label, "path": "scenes/PeriodicTable.scene.json", "labels": [label],
                           "scene": PERIODIC_SCENE})
        add_bundle(label, entries, ["shared_sounds"])

    write("packs/catalog.json", dumps({"format": "quorrel-catalog", "version": 1,
                                       "bundles": bundles, "assets": assets}))


def pair(name, targets):
    xml = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!-- Placeholder dataset pair of the demo store: target names and printed sizes only. -->',
           '<QuorrelDataset name="%s" version="0">' % name]
    for target in targets:
        xml.append('  <ImageTarget name="%s" size="0.1 0.1"/>' % target)
    xml.append("</QuorrelDataset>")
    dat = b"QRLDSET0" + struct.pack("<I", len(targets)) + "\n".join(targets).encode()
    return "\n".join(xml) + "\n", dat


def build_content_index():
    products = [("qw_dinosaurs", 2, "ar", SERIES["qw_dinosaurs"][:2]),
                ("qw_periodictable", 1, "scene", []),
                ("tandrel", 3, "ar", ["TandrelCards"])]
    xml = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Content index of the demo store. Addresses are relative to the store's base address. -->",
           "<DataCollection>", "  <ButtonsData>"]
    for product, version, scene_type, pairs in products:
        package = "data/android_%s.data" % product
        write(package, zip_bytes([("manifest.json", dumps({"product": product, "version": version})),
                                  ("content/readme.txt", "Content package %s, version %d\n" % (product, version))]))
        xml.append('    <Product name="%s">' % product)
        xml.append("      <ARContent_Android>%s</ARContent_Android>" % package)
        xml.append("      <Version>%d</Version>" % version)
        xml.append("      <sceneType>%s</sceneType>" % scene_type)
        for i, card in enumerate(pairs):
            stem = product if i == 0 else "%s-%d" % (product, i)
            pair_xml, pair_dat = pair(stem, [card])
            write("data/pairs/%s.xml" % stem, pair_xml)
            write("data/pairs/%s.dat" % stem, pair_dat)
            xml.append("      <Pair>")
            xml.append("        <XMLdata>data/pairs/%s.xml</XMLdata>" % stem)
            xml.append("        <DATdata>data/pairs/%s.dat</DATdata>" % stem)
            xml.append("        <imgSize>%d</imgSize>" % (256 * (i + 1)))
            xml.append("        <ContentType>model</ContentType>")
            xml.append("      </Pair>")
        xml.append("    </Product>")
    xml += ["  </ButtonsData>", "</DataCollection>"]
    write("data/data.xml", "\n".join(xml) + "\n")


# Dataset name -> (folder relative to this one, [(target, printed width in metres)]).
CARD_PAIRS = {
    "tandrel": ("Tandrel/datasets", [("Tyrannosaurus", 0.1), ("Sun", 0.1), ("Hydrogen", 0.1),
                                     ("RobotGrid", 0.1), ("Heart", 0.1), ("TransformGrid", 0.1),
                                     ("CubeSections", 0.1), ("BlockPath", 0.1), ("Planets", 0.1),
                                     ("ActionPanel", 0.1), ("SpaceInfo", 0.1), ("Beetle", 0.1),
                                     ("Triceratops", 0.1)]),
    "LandAnimals": ("../streaming/Tracking", [("Lion", 0.1), ("Zebra", 0.1), ("Owl", 0.08)]),
    "ElementCards": ("../streaming/Tracking", [(target, 0.1) for target, _ in ELEMENT_CARDS]),
}


def build_card_pairs(quorrel, kept):
    """Real pairs from the drawn cards; the pairs of the last run stay when the builder is missing or fails."""
    cards.write_cards()
    for name, (folder, targets) in CARD_PAIRS.items():
        out = os.path.join(HERE, folder)
        images = ["%s=%s:%g" % (os.path.join(HERE, "cards", target + ".png"), target, width)
                  for target, width in targets]
        built = False
        if quorrel and os.access(quorrel, os.X_OK):
            result = subprocess.run([quorrel, "dataset", "build", "--name", name, "--out", out] + images,
                                    capture_output=True, text=True)
            built = result.returncode == 0
            if not built:
                print("quorrel dataset build %s failed: %s" % (name, result.stderr.strip()), file=sys.stderr)
        else:
            print("no quorrel program at %s: keeping the %s pair as it was" % (quorrel, name), file=sys.stderr)
        if not built:
            for suffix, data in kept.get(name, {}).items():
                write(os.path.join(folder, name + suffix), data)


def kept_pairs():
    kept = {}
    for name, (folder, _) in CARD_PAIRS.items():
        for suffix in (".xml", ".dat"):
            path = os.path.join(HERE, folder, name + suffix)
            if os.path.exists(path):
                with open(path, "rb") as source:
                    kept.setdefault(name, {})[suffix] = source.read()
    return kept


# The models of the cards built into the app (their object records name templates that place them).
RESOURCE_MODELS = ["Tyrannosaurus", "Triceratops", "Stegosaurus", "Lion", "Zebra", "Owl"]


def build_resource_models():
    for name in RESOURCE_MODELS:
        write(os.path.join("..", "resources", "Models", name + ".glb"), make_models.build(name))


def build_media():
    write("version2/video/solarSystem.mp4", mp4(6.0, "solarSystem"))
    write("video/tongueVideo.mp4", mp4(5.0, "tongueVideo"))
    write("video/Song.mp3", mp3_silence(3.0))
    write("Tandrel/version1/video/respiratoryVideo.mp4", mp4(8.0, "respiratoryVideo"))


def build_web_service():
    for label in SERIES:
        answer = {
            "product": label,
            "pack": {"catalog": "packs/catalog.json", "label": label},
            "datasets": {"base": "Tandrel/datasets/", "files": ["tandrel.xml", "tandrel.dat"]},
            "media": {"video": "version2/video/solarSystem.mp4"},
        }
        write("api/zim/assetdata/%s.json" % label, dumps(answer))


def build_maker_pages():
    page = ('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>%s</title></head>'
            "<body><h1>%s</h1><p>A page of the demo content store.</p></body></html>\n")
    for name, title in (("index", "The maker"), ("privacy", "Privacy policy"), ("shop", "Shop")):
        write("maker/%s.html" % name, page % (title, title))


def main():
    parser = argparse.ArgumentParser(description="Builds the demo content store.")
    parser.add_argument("--quorrel", default=os.path.join(HERE, "..", "..", "build", "bin", "quorrel"))
    args = parser.parse_args()
    kept = kept_pairs()
    for folder in ("packs", "data", "Tandrel", "version2", "video", "api", "maker"):
        shutil.rmtree(os.path.join(HERE, folder), ignore_errors=True)
    build_packs()
    build_resource_models()
    build_content_index()
    build_card_pairs(os.path.abspath(args.quorrel), kept)
    build_media()
    build_web_service()
    build_maker_pages()


if __name__ == "__main__":
    main()
