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
# Models longer than the others, drawn smaller so that they stay on their card.
MODEL_SCALES = {"Tyrannosaurus": 0.05}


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
            {"name": "Model", "scale": [MODEL_SCALES.get(name, MODEL_SCALE)] * 3,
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


def small_labels(buttons, size=16):
    """Seven or eight buttons share the portrait screen's width: smaller labels keep their words whole."""
    for button in buttons:
        button["children"][0]["components"][0]["fontSize"] = size
    return buttons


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
              ("Left", "Turn left", "Robot/TurnLeft", "buttonLeft", ("←", "Robot/IconLeft")),
              ("Right", "Turn right", "Robot/TurnRight", "buttonRight", ("→", "Robot/IconRight")),
              ("Star", "Done", "Robot/Done", "buttonStar", ("★", "Robot/IconDone")),
              ("Go", "Go", "Robot/Go", "buttonGo", None),
              ("Undo", "Undo", "Robot/Undo", "buttonBack", None),
              ("Reset", "Reset", "Robot/Reset", "buttonReset", None)]
    controls = small_labels([ui_button(n, t, term, robot, "Grids_Robot", op, icon)
                             for n, t, term, op, icon in arrows], 14)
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
            {"name": "Controls", "components": [anchored(0, 250, 90), {"type": "HorizontalLayoutGroup"}],
             "children": controls},
            {"name": "Program", "components": [anchored(0, 345, 50), {"type": "HorizontalLayoutGroup"}]},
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
            {"name": "Controls", "components": [anchored(0, 250, 90), {"type": "HorizontalLayoutGroup"}], "children": [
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
            at_top(white_label("Caption", "Transformation grid", "Grid/Caption", 28), 190, 60, 480),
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
            {"name": "Cuts", "components": [anchored(0, 250, 90), {"type": "HorizontalLayoutGroup"}], "children": [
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
                {"name": "Projection", "position": [0.045, 0.03, 0], "scale": [0.02] * 3,
                 "components": [{"type": "MeshRenderer", "shape": "Cube", "color": [0.7, 0.7, 0.75, 1]}]},
                {"name": "SixViews", "active": False, "children": [
                    # A sheet of the six views lying on the card beside the cube, read from above it.
                    {"name": "View%d" % i, "position": [0.03 + 0.012 * (i % 3), 0.001, -0.006 + 0.012 * (i // 3)],
                     "scale": [0.01, 0.001, 0.01],
                     "components": [{"type": "MeshRenderer", "shape": "Cube", "color": [0.8, 0.8, 0.85, 1]}]}
                    for i in range(6)]},
                {"name": "Switch", "components": [anchored(1, -190, 70, 240), {"type": "Image"},
                                                  {"type": "Button", "interactable": True}],
                 "children": [{"name": "Label", "components": [{"type": "Text", "text": "6 Views", "fontSize": 24}]}]}]},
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


# ---- small card components: the dinosaur/elephant swap, the seasons, the rocket, the body systems ----

def call(target, component, op, arg=None):
    binding = {"target": target, "component": component, "op": op}
    if arg is not None:
        binding["arg"] = arg
    return binding


def action_button(name, text, term, bindings, active=True, icon=None):
    children = [label("Label", text, term)]
    if icon:
        children.append({"name": "Icon", "components": [{"type": "Image", "sprite": icon}]})
    return {"name": name, "active": active, "components": [
        {"type": "Image"}, {"type": "Button", "interactable": True, "onClick": bindings}], "children": children}


def floating(obj):
    """A text that stands over the camera picture rather than on a control: drawn white."""
    obj["components"][0]["color"] = [1, 1, 1, 1]
    return obj


def shape(name, kind, colour, position=(0, 0, 0), scale=(1, 1, 1), active=True, components=()):
    return {"name": name, "active": active, "position": list(position), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "shape": kind, "color": colour}] + list(components)}


def view(name, view_name, text, term):
    # Below the AR scene's top buttons, clear of the model and of the card's controls.
    return {"name": name, "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
         "anchoredPosition": [0, -360], "sizeDelta": [640, 70]},
        {"type": "View", "viewName": view_name, "startHidden": True}],
            "children": [label("Text", text, term)]}


def states(names, length=1.0):
    return {"type": "Animator", "states": names, "stateLengths": {s: length for s in names}}


def dino_swap_template():
    """The dinosaur and the elephant, swapped by a button whose icon shows the other one; the dinosaur
    roars and closes its mouth in turn; a sound button that mutes the card's own sound while it plays;
    an options panel that slides open with a facts toggle; a name tag that stays over the animals."""
    root = "DinoSwap"
    model = lambda name: {"name": "Model", "scale": [0.045] * 3,
                          "components": [{"type": "Model", "address": "qw_demo/%s_model" % name}]}
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "AudioSource", "playOnAwake": False, "clip": "Sounds/chime"},
            {"type": "InterchangeAudioSource"},
            {"type": "ChangeSecondaryAudio", "originalClip": "Sounds/chime", "secondaryAudioSource": root},
            {"type": "InterchangeTrexElephant", "imageHolder": root + "/Controls/Swap/Icon",
             "trexIcon": "Sprites/icon_trex", "elephantIcon": "Sprites/icon_elephant",
             "trexAnimator": root + "/Trex", "elephantAnimator": root + "/Elephant",
             "trexGameObject": root + "/Trex", "elephantGameObject": root + "/Elephant", "isTrex": True},
            {"type": "CameraPanel", "buttonImage": root + "/Controls/Options/Icon",
             "settingsClose": "Sprites/arrow_left", "settingsOpen": "Sprites/arrow_right",
             "settingsPanelAnimation": root + "/OptionsPanel"},
            {"type": "ToggleGameobject", "go": root + "/Facts"},
            {"type": "TrackedCardEvents", "onLost": [call(root + "/Trex", "TapPlayAnimation", "Reset")]},
        ],
        "children": [
            {"name": "Trex", "components": [
                states(["IdleA 0", "Roar", "Quiet"]),
                {"type": "TapPlayAnimation", "objectAnimation": root + "/Trex",
                 "forwardAnimationName": "Roar", "reversedAnimationName": "Quiet"}],
             "children": [model("Tyrannosaurus")]},
            {"name": "Elephant", "active": False, "components": [states(["idle B"])],
             "children": [model("Elephant")]},
            {"name": "Stage", "position": [0, 0.06, 0],
             "components": [{"type": "UIComponentFollowObject", "iconLabel": root + "/NameTag"}]},
            dict(floating(label("NameTag", "Long ago and today", "Swap/NameTag")), components=[
                {"type": "Text", "text": "Long ago and today", "fontSize": 24, "color": [1, 1, 1, 1]},
                {"type": "Localize", "term": "Swap/NameTag"}, {"type": "RectTransform", "sizeDelta": [320, 40]}]),
            {"name": "Controls", "components": [anchored(0, 250, 140), {"type": "HorizontalLayoutGroup"}], "children": [
                action_button("Swap", "Swap", "Swap/Swap", [call(root, "InterchangeTrexElephant", "InterchangeStatus")],
                              icon="Sprites/icon_elephant"),
                action_button("Roar", "Roar", "Swap/Roar", [call(root + "/Trex", "TapPlayAnimation", "SetTapStatus")]),
                action_button("Trumpet", "Trumpet", "Swap/Trumpet",
                              [call(root, "ChangeSecondaryAudio", "PlayOverwriteAudiosource", "Sounds/low")]),
                action_button("UsualSound", "Usual sound", "Swap/UsualSound", [call(root, "ChangeSecondaryAudio", "DefaultAudio")]),
                action_button("Options", "Options", "Swap/Options",
                              [call(root, "CameraPanel", "OpenPanel"),
                               call(root + "/OptionsPanel", "ToggleGameobject", "Toggle")], icon="Sprites/arrow_right")]},
            {"name": "OptionsPanel", "components": [
                states(["cameraSettings 0", "cameraSettings"], 0.5),
                {"type": "ToggleGameobject", "go": root + "/OptionsPanel/FactsButton"}], "children": [
                action_button("FactsButton", "Facts", "Swap/Facts", [call(root, "ToggleGameobject", "Toggle")],
                              active=False)]},
            dict(floating(label("Facts", "T-rex lived long ago. Elephants live today.", "Swap/FactsText")), active=False),
        ],
    }]}


def seasons_template():
    """The four seasons: the spinning earth, a tree that turns from summer to winter, snow that falls on
    the card and blows toward the viewer when the content is held before the camera, season pictures
    chosen by name with a grey effect, a narration that mutes the card's own sound, and a snowman that
    can be taken away."""
    root = "Seasons"
    # Snow: flakes that fall onto the card, or that drift about before the viewer when the content is held.
    flakes = lambda name, y0, speed, gravity, active: {"name": name, "active": active, "position": [0, y0, 0],
                                                      "components": [{"type": "ParticleSystem", "emissionRate": 12,
        "main": {"maxParticles": 60, "startLifetime": 4, "startSpeed": speed, "startSize": 0.004,
                 "startColor": [1, 1, 1, 1], "gravityModifier": gravity}}]}
    tree = lambda name, crown, active: {"name": name, "active": active, "position": [-0.035, 0, 0], "children": [
        shape("Trunk", "Cube", [0.45, 0.3, 0.15, 1], (0, 0.012, 0), (0.006, 0.024, 0.006)),
        shape("Crown", "Sphere", crown, (0, 0.034, 0), (0.026, 0.026, 0.026))]}
    picture = root + "/Frame/Picture"
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "ChangeSeasonsPosition", "particleFront": root + "/Snow/SnowFront",
             "particleDown": root + "/Snow/SnowDown",
             # the AR scene's holder in front of the camera
             "heldParentName": "ObjectTarget"},
            {"type": "InterchangeGameObject", "firstObject": root + "/SummerTree", "secondObject": root + "/WinterTree",
             "isChange": False},
            {"type": "InterchangeAudioClip", "narrationAudioSource": root + "/Narration"},
        ],
        "children": [
            {"name": "Earth", "position": [0.035, 0.035, 0], "scale": [0.04] * 3, "components": [
                {"type": "Model", "address": "qw_demo/Earth_model"},
                {"type": "SphereCollider", "radius": 0.5},
                {"type": "SpinObject", "speed": 20, "up": True, "enableRotate": True}]},
            tree("SummerTree", [0.3, 0.7, 0.3, 1], True),
            tree("WinterTree", [0.92, 0.95, 1.0, 1], False),
            {"name": "Snow", "children": [flakes("SnowFront", 0.03, 0.02, 0, False),
                                           flakes("SnowDown", 0.08, 0.01, 0.002, True)]},
            {"name": "Narration", "components": [{"type": "AudioSource", "playOnAwake": False,
                                                  "clip": "Sounds/narration_en"}]},
            {"name": "Stickers", "components": [{"type": "DestroyPrefab"}], "children": [
                {"name": "Slot", "children": [{"name": "Sticker", "children": [
                    {"name": "Snowman", "position": [0, 0, 0.035], "children": [
                        shape("Body", "Sphere", [1, 1, 1, 1], (0, 0.008, 0), [0.016] * 3),
                        shape("Head", "Sphere", [1, 1, 1, 1], (0, 0.02, 0), [0.01] * 3),
                        shape("Nose", "Cube", [1, 0.5, 0.1, 1], (0, 0.02, 0.005), [0.002, 0.002, 0.006])]}]}]}]},
            {"name": "Frame", "children": [{"name": "Picture", "components": [
                {"type": "Image", "sprite": "Images/leaf"},
                {"type": "ImageSelectionOnClick", "imageInfoPlaceholder": picture,
                 "imageInfoSprite": ["Images/leaf", "Images/apple", "Images/star"],
                 "originTrandsformScale": [1, 1, 1]},
                {"type": "ChangeShaderEffect"}]}]},
            {"name": "Controls", "components": [anchored(0, 250, 90), {"type": "HorizontalLayoutGroup"}], "children": small_labels([
                action_button("Season", "Next season", "Seasons/Next", [call(root, "InterchangeGameObject", "Interchange")]),
                action_button("Listen", "Listen", "Seasons/Listen", [call(root, "InterchangeAudioClip", "PlayAudioNarration")]),
                action_button("Leaf", "Autumn", "Seasons/Autumn",
                              [call(picture, "ImageSelectionOnClick", "ChangeImagePlaceHolder", "leaf")]),
                action_button("Apple", "Summer", "Seasons/Summer",
                              [call(picture, "ImageSelectionOnClick", "ChangeImagePlaceHolder", "apple")]),
                action_button("Grey", "Grey", "Seasons/Grey", [call(picture, "ChangeShaderEffect", "SetEffectOff")]),
                action_button("Colour", "Colour", "Seasons/Colour", [call(picture, "ChangeShaderEffect", "SetEffectOn"),
                                                                     call(picture, "ImageSelectionOnClick", "ResetImageTransform")]),
                action_button("Melt", "Melt the snowman", "Seasons/Melt",
                              [call(root + "/Stickers", "DestroyPrefab", "DestroyPrefabObject")])])},
        ],
    }]}


def rocket_template():
    """A rocket that lifts off whenever it is shown: hidden and shown again, its launch starts over. Its
    facts button stands at the rocket's foot on screen and its name glides after it."""
    root = "Rocket"
    hide = action_button("Hide", "Hide or show", "Rocket/HideShow",
                         [call(root + "/Controls/Hide", "ToggleGameobject", "Toggle")])
    hide["components"].append({"type": "ToggleGameobject", "go": root + "/Ship"})
    return {"objects": [{
        "name": root,
        "components": [{"type": "Canvas"}, {"type": "ToggleGameobject", "go": root + "/Facts"}],
        "children": [
            {"name": "Ship", "scale": [0.04] * 3, "components": [
                states(["Launch", "Idle"], 3.0),
                {"type": "Model", "address": "qw_demo/Rocket_model"},
                {"type": "RocketAnimationEvent", "anim": root + "/Ship", "animationName": "Launch"},
                {"type": "TextFollowObject", "info": root + "/Info"}]},
            # Hung below the rocket's foot by its top edge, so that from above the card it leaves the rocket in view.
            dict(action_button("Info", "Facts", "Rocket/Facts", [call(root, "ToggleGameobject", "Toggle")]),
                 components=[{"type": "Image"},
                             {"type": "Button", "interactable": True, "onClick": [call(root, "ToggleGameobject", "Toggle")]},
                             {"type": "RectTransform", "sizeDelta": [140, 56], "pivot": [0.5, 1]}]),
            dict(floating(label("Facts", "A rocket pushes hot gas down to fly up into space.", "Rocket/FactsText")),
                 active=False),
            {"name": "Name", "components": [
                {"type": "Text", "text": "Rocket", "fontSize": 26, "color": [1, 1, 1, 1]},
                {"type": "Localize", "term": "Rocket/Name"}, {"type": "RectTransform", "sizeDelta": [240, 40]},
                {"type": "SmoothUIFollow", "target": root + "/Ship", "mainParent": root + "/Ship",
                 "offSet": [0, 60, 0], "followSpeed": 5, "scaleMultiplier": 1}]},
            {"name": "Controls", "components": [anchored(0, 250, 70, 300), {"type": "HorizontalLayoutGroup"}],
             "children": [hide]},
        ],
    }]}


def marks(path, names, top):
    """Blue markers beside a model, one per part, switched by a list (hidden until a label shows them)."""
    return {"name": path.rsplit("/", 1)[1], "components": [
        {"type": "EnableDisableGameobjects", "targetObject": [path + "/" + n for n in names]}],
        "children": [shape(n, "Cube", [0.2, 0.6, 1, 1], (0.025, top - 0.012 * i, 0.01), (0.004, 0.004, 0.004))
                     for i, n in enumerate(names)]}


def body_systems_template():
    """The lungs, the digestive system, the urinary system and the skeleton on one card, one shown at a
    time with its name (previous and next), each with its own open, close, zoom and reset buttons."""
    root = "BodySystems"
    lungs, gut, urinary, skeleton = (root + "/" + n for n in ("Lungs", "Digestive", "Urinary", "Skeleton"))
    labels = lambda path, clip="Sounds/chime": {"type": "InterchangeAudioClipLabels", "labelAudioSource": path,
                                                "defaultAudioClip": clip}
    audio = {"type": "AudioSource", "playOnAwake": False}
    controls = lambda children: {"name": "Controls", "components": [anchored(0, 250, 90), {"type": "HorizontalLayoutGroup"}],
                                 "children": children}
    lungs_system = {"name": "Lungs", "components": [
        {"type": "LungController", "mainAudioSource": root, "_lungAnimator": lungs + "/Model",
         "_interchangeAudioClip": lungs + "/Model", "_enableDisableGameobjects": lungs + "/Marks",
         "_enableDisableViews": lungs + "/Notes", "lungModel": lungs + "/Model", "_lungsLabel": lungs + "/Label",
         "_openAnimationButton": lungs + "/Controls/Open", "_closenAnimationButton": lungs + "/Controls/Close"}],
        "children": [
            {"name": "Model", "position": [0, 0.03, 0], "components": [
                states(["Lungs Animation", "LungsExploded", "LungsJoin"]), audio, labels(lungs + "/Model")],
             "children": [shape("Left", "Sphere", [0.95, 0.55, 0.6, 1], (-0.012, 0, 0), (0.02, 0.032, 0.016)),
                          shape("Right", "Sphere", [0.95, 0.55, 0.6, 1], (0.012, 0, 0), (0.02, 0.032, 0.016)),
                          shape("Windpipe", "Cube", [0.9, 0.8, 0.8, 1], (0, 0.022, 0), (0.004, 0.02, 0.004))]},
            marks(lungs + "/Marks", ["Left", "Right"], 0.03),
            {"name": "Air", "position": [0, 0.03, 0.01], "components": [
                {"type": "Animation", "clipName": "idle", "clipLength": 1.0, "playAutomatically": False,
                 "clips": {"expand": 1.5, "join": 1.5}},
                {"type": "actions", "anim": lungs + "/Air"}]},
            view("Label", "LungsLabel", "Air goes in through the windpipe.", "Body/LungsLabel"),
            {"name": "Notes", "components": [{"type": "EnableDisableViews",
                                              "targetView": [lungs + "/Notes/Left", lungs + "/Notes/Right"]}],
             "children": [view("Left", "LungLeft", "The left lung.", "Body/LungLeft"),
                          view("Right", "LungRight", "The right lung.", "Body/LungRight")]},
            controls([
                action_button("Open", "Open lungs", "Body/OpenLungs", [call(lungs, "LungController", "PlayLungAnimation")]),
                action_button("Close", "Join lungs", "Body/JoinLungs", [call(lungs, "LungController", "StopLungAnimation")],
                              active=False),
                action_button("BreatheIn", "Breathe in", "Body/BreatheIn", [call(lungs + "/Air", "actions", "BButt_expand")]),
                action_button("BreatheOut", "Breathe out", "Body/BreatheOut", [call(lungs + "/Air", "actions", "BButt_join")]),
                action_button("Reset", "Reset", "Body/Reset", [call(lungs, "LungController", "ResetAll")])])]}
    gut_system = {"name": "Digestive", "components": [
        {"type": "DigestiveController", "_digestiveAnimator": gut + "/Model", "_digestiveTextAnimator": gut + "/Text",
         "_labelProcess": gut + "/Process", "pathFollower": gut + "/Food", "_interchangeAudioClip": gut + "/Model",
         "_imageTargetView": gut + "/Info",
         "_openAnimationButton": gut + "/Controls/Play", "_closenAnimationButton": gut + "/Controls/Stop"}],
        "children": [
            {"name": "Model", "position": [0, 0.03, 0], "components": [states(["New State", "Digestive"]), audio,
                                                                        labels(gut + "/Model")],
             "children": [shape("Stomach", "Sphere", [0.9, 0.5, 0.45, 1], (0.008, 0.01, 0), (0.022, 0.016, 0.012)),
                          shape("Gullet", "Cube", [0.9, 0.7, 0.6, 1], (0, 0.03, 0), (0.004, 0.03, 0.004)),
                          shape("Gut", "Cube", [0.85, 0.6, 0.45, 1], (0, -0.012, 0), (0.03, 0.016, 0.01))]},
            {"name": "Food", "position": [0, 0.075, 0.01], "components": [
                {"type": "MeshRenderer", "shape": "Sphere", "color": [0.6, 0.4, 0.2, 1]},
                {"type": "PathFollower", "points": [[0, 0.075, 0.01], [0, 0.045, 0.01], [0.008, 0.04, 0.01],
                                                    [0, 0.018, 0.01]], "speed": 0.02}],
             "scale": [0.006] * 3},
            {"name": "Text", "components": [states(["New State", "Text Anim"])],
             "children": [label("Caption", "Food goes down to the stomach.", "Body/DigestiveText")]},
            {"name": "Process", "components": [states(["DigestionProcessIdle", "DigestionProcess"])]},
            view("Info", "DigestiveInfo", "The stomach mixes food.", "Body/DigestiveInfo"),
            controls([
                action_button("Play", "Play", "Body/Play", [call(gut, "DigestiveController", "PlayAnimation")]),
                action_button("Stop", "Stop", "Body/Stop", [call(gut, "DigestiveController", "StopAnimation")], active=False),
                action_button("Process", "Follow the food", "Body/FollowFood", [call(gut, "DigestiveController", "ShowProcess")]),
                action_button("Reset", "Reset", "Body/Reset", [call(gut, "DigestiveController", "ResetAll")])])]}
    kidney = lambda name, x: shape(name, "Sphere", [0.6, 0.2, 0.25, 1], (x, 0.03, 0), (0.012, 0.02, 0.01))
    urinary_system = {"name": "Urinary", "components": [
        {"type": "UrinarySystemController", "urinarySystemModel": urinary + "/Model",
         "_urinaryAnimator": urinary + "/Model", "_urinaryTextAnimator": urinary + "/Text",
         "_interchangeAudioClip": urinary + "/Model", "_urinaryLabel": urinary + "/Label",
         "_imageTargetView": urinary + "/Info",
         "_openUrinaryAnimationButton": urinary + "/Controls/Open", "_closeUrinaryAnimationButton": urinary + "/Controls/Close",
         "kidneyModel": urinary + "/Kidney", "_kidneyLabel": urinary + "/KidneyLabel",
         "_zoomKidneyView": urinary + "/ZoomKidney", "_enableDisableGameobjectsKidney": urinary + "/KidneyParts",
         "_openKidneyAnimationButton": urinary + "/ZoomKidney/Expand",
         "_closeKidneyAnimationButton": urinary + "/ZoomKidney/Join",
         "_enableDisableGameobjectsNephron": urinary + "/NephronParts"}],
        "children": [
            {"name": "Model", "components": [states(["New State", "Urinary Rotate"]), audio, labels(urinary + "/Model")],
             "children": [kidney("Left", -0.015), kidney("Right", 0.015),
                          shape("Bladder", "Sphere", [0.95, 0.8, 0.4, 1], (0, 0.005, 0), (0.014, 0.012, 0.012))]},
            {"name": "Kidney", "active": False, "position": [0, 0.03, 0], "components": [
                {"type": "MeshRenderer", "shape": "Sphere", "color": [0.6, 0.2, 0.25, 1]},
                {"type": "Animation", "clipName": "KidneyIdle", "clipLength": 1.0, "playAutomatically": False,
                 "clips": {"KidneyExpand": 1.0, "KidneyJoin": 1.0}},
                {"type": "AnimatorFix", "anim": urinary + "/Kidney", "animClip": ["KidneyIdle", "KidneyExpand", "KidneyJoin"]}],
             "scale": [0.03, 0.045, 0.02],
             "children": [shape("Cortex", "Sphere", [0.8, 0.35, 0.35, 1], (0, 0, 0.2), (0.7, 0.7, 0.7))]},
            marks(urinary + "/KidneyParts", ["Cortex", "Medulla"], 0.05),
            marks(urinary + "/NephronParts", ["Tubule"], 0.05),
            {"name": "Text", "components": [states(["New State", "Text Anim"])],
             "children": [label("Caption", "The kidneys clean the blood.", "Body/UrinaryText")]},
            view("Label", "UrinaryLabel", "Kidneys, ureters and the bladder.", "Body/UrinaryLabel"),
            view("Info", "UrinaryInfo", "Urine is stored in the bladder.", "Body/UrinaryInfo"),
            view("KidneyLabel", "KidneyLabel", "The outer part filters the blood.", "Body/KidneyLabel"),
            {"name": "ZoomKidney", "components": [{"type": "View", "viewName": "ZoomKidney", "startHidden": True}],
             "children": [
                action_button("Expand", "Open the kidney", "Body/OpenKidney",
                              [call(urinary + "/Kidney", "AnimatorFix", "ExpandKidney")]),
                action_button("Join", "Close the kidney", "Body/CloseKidney",
                              [call(urinary + "/Kidney", "AnimatorFix", "JoinKidney")]),
                action_button("Back", "Back", "Body/Back", [call(urinary, "UrinarySystemController", "ZoomOutKidney")])]},
            controls([
                action_button("Open", "Open", "Body/Open", [call(urinary, "UrinarySystemController", "OpenUrinarySystem")]),
                action_button("Close", "Close", "Body/Close", [call(urinary, "UrinarySystemController", "CloseUrinarySystem")],
                              active=False),
                action_button("Kidney", "Kidney", "Body/Kidney", [call(urinary, "UrinarySystemController", "ZoomInKidney")]),
                action_button("Reset", "Reset", "Body/Reset", [call(urinary, "UrinarySystemController", "ResetAll")])])]}
    bones = [("Skull", (0, 0.06, 0), (0.014, 0.014, 0.014)), ("Ribs", (0, 0.038, 0), (0.02, 0.022, 0.01)),
             ("Hips", (0, 0.02, 0), (0.018, 0.006, 0.008))]
    skeleton_system = {"name": "Skeleton", "components": [
        {"type": "SkeletonController", "_interchangeAudioClip": skeleton + "/Model",
         "_enableDisableGameobjects": skeleton + "/Marks", "_skeletonLabel": skeleton + "/Label",
         "_openAnimationButton": skeleton + "/Controls/Open", "_closenAnimationButton": skeleton + "/Controls/Close"}],
        "children": [
            {"name": "Model", "components": [audio, labels(skeleton + "/Model")],
             "children": [shape(n, "Sphere" if n == "Skull" else "Cube", [0.95, 0.93, 0.85, 1], p, s) for n, p, s in bones] +
                         [shape("Spine", "Cube", [0.9, 0.88, 0.8, 1], (0, 0.035, -0.004), (0.003, 0.05, 0.003))]},
            marks(skeleton + "/Marks", [n for n, _, _ in bones], 0.06),
            {"name": "Label", "components": [{"type": "View", "viewName": "SkeletonLabel", "startHidden": True}],
             "children": [label("Text", "Bones hold the body up.", "Body/SkeletonLabel"),
                          action_button("NextBone", "Next bone", "Body/NextBone",
                                        [call(skeleton + "/Marks", "EnableDisableGameobjects", "EnableNextInArray"),
                                         call(skeleton + "/Model", "InterchangeAudioClipLabels", "ChangeAudioClipAndPlay",
                                              "Sounds/ding")])]},
            controls([
                action_button("Open", "Labels", "Body/Labels", []),
                action_button("Close", "Close labels", "Body/CloseLabels", [], active=False),
                action_button("Reset", "Reset", "Body/Reset", [call(skeleton, "SkeletonController", "ResetAll")])])]}
    systems = [("Lungs", "Body/Lungs", lungs_system), ("Digestive system", "Body/Digestive", gut_system),
               ("Urinary system", "Body/Urinary", urinary_system), ("Skeleton", "Body/Skeleton", skeleton_system)]
    for _, _, system in systems:  # each system's buttons and texts are placed on the whole screen
        system["components"].append({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                     "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]})
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"}, audio,
            {"type": "CrossectionObjectSelector", "objectNameText": root + "/Name",
             "previousButton": root + "/Choose/Previous", "nextButton": root + "/Choose/Next",
             "crossectionItems": [{"objectName": name, "objectGameObject": root + "/" + system["name"]}
                                  for name, _, system in systems]},
            {"type": "TrackedCardEvents", "onLost": [
                call(lungs, "LungController", "ResetAll"), call(gut, "DigestiveController", "ResetAll"),
                call(urinary, "UrinarySystemController", "ResetAll"), call(skeleton, "SkeletonController", "ResetAll")]},
        ],
        "children": [
            at_top({"name": "Name", "components": [{"type": "Text", "text": "", "fontSize": 30, "color": [1, 1, 1, 1]}]},
                   265, 50, 300),
            {"name": "Choose", "components": [anchored(1, -190, 70, 300), {"type": "HorizontalLayoutGroup"}], "children": [
                action_button("Previous", "Previous", "Body/Previous", [call(root, "CrossectionObjectSelector", "Previous")]),
                action_button("Next", "Next", "Body/Next", [call(root, "CrossectionObjectSelector", "Next")])]},
        ] + [system for _, _, system in systems],
    }]}


def bottom_controls(children):
    """A row of buttons at the bottom of the screen, above the scan hint, clear of the card's content."""
    return {"name": "Controls", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
         "anchoredPosition": [0, 270], "sizeDelta": [360, 70]},
        {"type": "HorizontalLayoutGroup"}], "children": children}


def icon_button(name, text, term, target, component, op):
    """A button with a small icon beside its label; the icon is what the scene's toggles swap."""
    button = ui_button(name, text, term, target, component, op)
    button["children"].append({"name": "Icon", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
         "anchoredPosition": [8, 0], "sizeDelta": [36, 36]},
        {"type": "Image"}]})
    return button


def galaxy_template():
    """The solar system over its card: the planet in the middle of the view is named and sounds once, a
    galaxy of stars turns about the sun, and a button swaps the AR view for the galaxy view, where the
    camera clears to a sky that turns slowly (the next sky at each return)."""
    root = "Galaxy"
    planets = [("Mercury", -0.036, 0.004, [0.72, 0.66, 0.6, 1]), ("Venus", -0.022, 0.006, [0.93, 0.8, 0.5, 1]),
               ("Earth", 0.0, 0.008, [0.2, 0.45, 0.9, 1]), ("Mars", 0.022, 0.006, [0.85, 0.35, 0.2, 1]),
               ("Jupiter", 0.04, 0.01, [0.85, 0.7, 0.5, 1])]
    skies = [{"name": "Milky Way", "color": [0.1, 0.12, 0.35, 1], "lit": False},
             {"name": "Nebula", "color": [0.35, 0.1, 0.4, 1], "lit": False},
             {"name": "Deep Field", "color": [0.05, 0.25, 0.3, 1], "lit": False}]
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "SolarSystemRaycaster", "textHit": root + "/Name"},
            {"type": "RotateSkybox", "rotationSpeed": 2, "rotationMovement": [0, 1, 0], "skyboxes": skies,
             "buttonImage": root + "/Controls/Swap/Icon", "galaxyIcon": "Sprites/galaxy_icon",
             "arViewIcon": "Sprites/arview_icon"},
        ],
        "children": [
            {"name": "Name", "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                 "anchoredPosition": [0, -300], "sizeDelta": [360, 50]},
                {"type": "Text", "text": "", "fontSize": 32}]},
            bottom_controls([icon_button("Swap", "Galaxy or AR view", "Galaxy/Swap", root, "RotateSkybox",
                                         "ClickButtonARGalaxy")]),
            {"name": "Planets", "position": [0, 0.02, 0], "children": [
                {"name": name, "position": [x, 0, 0], "scale": [r * 2] * 3, "components": [
                    {"type": "MeshRenderer", "shape": "Sphere", "color": colour},
                    {"type": "SphereCollider"},
                    {"type": "AudioSource", "playOnAwake": False, "clip": "Sounds/chime"}]}
                for name, x, r, colour in planets]},
            # The galaxy's disc leans towards the viewer, so it reads from above the card and from its side.
            {"name": "Stars", "position": [0, 0.02, 0.01], "rotation": [60, 0, 0], "scale": [0.035] * 3,
             "components": [
                 {"type": "ParticleSystem", "main": {"maxParticles": 1000, "startLifetime": 1000000,
                                                      "startSize": 0.05, "startColor": [0.9, 0.92, 1, 0.9],
                                                      "playOnAwake": False}},
                 {"type": "EllipsePoints", "rotationSpeed": 0.3}]},
        ],
    }]}


def exploder_template():
    """A cube above a floor on the card: it falls, and when it lands it bursts into 27 pieces thrown out
    and up, which tumble down and come to rest on the floor; a die beside it becomes one piece."""
    root = "Exploder"
    # The series' content waits on its cards from the scene's start, with its colliders off until its
    # card is seen: the cube and the die wait too, and start falling once the card is found, towards the
    # card (the camera holds the world still, so the world's down runs across a card seen from above).
    drop = [{"target": root + "/" + n, "component": "SceneObject", "op": "SetActive", "arg": True}
            for n in ("FallingCube", "Die")]
    return {"objects": [{
        "name": root,
        "components": [{"type": "Canvas"}, {"type": "TrackedCardEvents", "onFound": drop}, {"type": "GravityTowardsCard"}],
        "children": [
            at_top(white_label("Caption", "Watch the cube land!", "Exploder/Caption", 28), 190, 60, 480),
            {"name": "Floor", "position": [0, -0.005, 0], "scale": [0.1, 0.01, 0.133], "components": [
                {"type": "MeshRenderer", "shape": "Cube", "color": [0.55, 0.6, 0.65, 1]},
                {"type": "BoxCollider"}]},
            {"name": "Piece", "active": False, "components": [
                {"type": "MeshRenderer", "shape": "Cube", "color": [0.95, 0.55, 0.15, 1]},
                {"type": "BoxCollider"},
                {"type": "Rigidbody"}]},
            {"name": "FallingCube", "active": False, "position": [0, 0.09, 0], "scale": [0.03] * 3, "components": [
                {"type": "MeshRenderer", "shape": "Cube", "color": [0.95, 0.55, 0.15, 1]},
                {"type": "BoxCollider", "isTrigger": True},
                {"type": "Rigidbody"},
                {"type": "Explosion", "cubeSize": 0.01, "cubesInRow": 3, "explosionForce": 0.3,
                 "explosionRadius": 0.1, "explosionUpward": 0.02, "prefabObject": root + "/Piece"}]},
            # A die beside it that turns into one piece of its own size where it lands, and stays there.
            {"name": "DiePiece", "active": False, "components": [
                {"type": "MeshRenderer", "shape": "Cube", "color": [0.3, 0.6, 0.95, 1]},
                {"type": "BoxCollider"},
                {"type": "Rigidbody", "isKinematic": True}]},
            {"name": "Die", "active": False, "position": [0.03, 0.05, 0], "scale": [0.01] * 3, "components": [
                {"type": "MeshRenderer", "shape": "Cube", "color": [0.3, 0.6, 0.95, 1]},
                {"type": "BoxCollider", "isTrigger": True},
                {"type": "Rigidbody"},
                {"type": "Explosion", "cubeSize": 0.01, "cubesInRow": 1, "explosionForce": 0,
                 "explosionRadius": 0.01, "prefabObject": root + "/DiePiece"}]},
        ],
    }]}


def exploded_view_template():
    """The layers of the ground: one button lifts them apart and names them, and puts them back."""
    root = "ExplodedView"
    names = [("Topsoil", "Topsoil: dark, full of roots and life."),
             ("Subsoil", "Subsoil: clay and minerals washed down."),
             ("ParentRock", "Parent rock: broken stones."),
             ("Bedrock", "Bedrock: the solid rock below.")]
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "ExloderView", "objectAnimation": root + "/Model", "animationName": "Explode",
             "animationIcon": root + "/Controls/Open/Icon", "openAnimation": "Sprites/arrow_right",
             "closeAnimation": "Sprites/arrow_left", "labelView": root + "/Labels"},
            {"type": "TrackedCardEvents",
             "onLost": [{"target": root, "component": "ExloderView", "op": "ResetStatus"}]},
        ],
        "children": [
            {"name": "Model", "scale": [0.04] * 3, "components": [
                {"type": "Animator", "states": ["Closed", "Explode", "ExplodeReversed"], "defaultState": "Closed"},
                {"type": "Model", "address": "qw_demo/SoilLayers_model", "loop": False}]},
            bottom_controls([icon_button("Open", "Open the layers", "ExplodedView/Open", root, "ExloderView",
                                         "SetCloseStatus")]),
            {"name": "Labels", "active": False, "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                 "anchoredPosition": [0, -360], "sizeDelta": [420, 140]},
                {"type": "Image", "color": [1, 1, 1, 0.85]},
                {"type": "View", "viewName": "SoilLabels"}, {"type": "VerticalLayoutGroup"}],
             "children": [label(n, text, "ExplodedView/" + n, 20) for n, text in names]},
        ],
    }]}


WHITE = [1, 1, 1, 1]


def text(name, value, size=20):
    return {"name": name, "components": [{"type": "Text", "text": value, "fontSize": size, "color": WHITE}]}


def white_label(name, value, term, size=24, active=True):
    """A label over the camera picture, not on a control: drawn white."""
    obj = label(name, value, term, size, active)
    obj["components"][0]["color"] = WHITE
    return obj


# Content canvases measure a 720 x 1280 screen; the AR scene's top buttons end 350 units down and its scan
# hint begins 250 units up.
def at_top(obj, y, height=50, width=600):
    """Placed `y` canvas units below the screen's top edge, centred."""
    obj.setdefault("components", []).append(
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
         "anchoredPosition": [0, -y], "sizeDelta": [width, height]})
    return obj


def at_left(obj, y=360, height=240, width=300):
    """A column at the screen's left edge, below the top buttons, beside the card in the middle."""
    obj.setdefault("components", []).append(
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [16, -y], "sizeDelta": [width, height]})
    return obj


def at_bottom(obj, y=260, height=80):
    """A row of controls above the AR scene's scan hint, leaving the card in the middle in view."""
    obj.setdefault("components", []).append(
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
         "anchoredPosition": [0, y], "sizeDelta": [-60, height]})
    return obj


def element_cube_template():
    """An element's cube (built from its record) that a button turns into its atom: the atom pinches and
    turns, and its panel names its particle counts through the localisation tokens."""
    root = "ElementCube"
    holder = root + "/Holder"
    cube_template = {"name": "CubeTemplate", "active": False, "components": [
        {"type": "MeshRenderer", "shape": "Cube"}],
        "children": [text("Name", "", 26), text("Electrons", ""), text("Symbol", "", 30), text("Number", ""),
                     text("Category", ""),
                     {"name": "Structure", "position": [0, 0, -0.51], "scale": [0.8, 0.8, 0.8],
                      "components": [{"type": "MeshRenderer", "shape": "Quad"}]}]}
    lithium = {"elementName": "Lithium", "electronNumber": "2, 1", "elementShortForm": "Li", "atomicNumber": "3",
               "elementCategory": "Alkali metal", "elementAtomicStructure": "Sprites/lithium_structure",
               "outerColor": [0.94, 0.33, 0.31, 1], "edgeColor": [0.25, 0.1, 0.1, 1],
               "facesColor": [0.97, 0.45, 0.42, 1]}
    atom_line = lambda name, text_, term: white_label(name, text_, term, 20)
    return {"objects": [{
        "name": root,
        "components": [
            {"type": "Canvas"},
            {"type": "TrackedCardEvents",
             "onLost": [{"target": holder, "component": "NormalMode_RotObject", "op": "ResetOriginPose"}]},
        ],
        "children": [
            cube_template,
            # The holder's rect is where the cube's texts stand on screen (its 3D pose is the card's).
            at_left({"name": "Holder", "position": [0, 0.03, 0], "scale": [0.04] * 3, "components": [
                {"type": "NormalMode_RotObject", "changeButtonImage": root + "/Controls/Switch/Icon",
                 "atomicSprite": "Sprites/atom_icon", "cubeElementSprite": "Sprites/cube_icon",
                 "WorldCanvas": root + "/Labels", "CubeInfo": root + "/CubeInfo", "AtomInfo": root + "/AtomInfo",
                 "Atomic": holder + "/Atom", "resetCubeScale": [0.04] * 3}],
             "children": [
                 {"name": "Cell", "components": [
                     {"type": "GeneratePeriodicCube", "cubeToInstantiate": root + "/CubeTemplate",
                      "elementsPreset": lithium}]},
                 {"name": "Atom", "active": False, "position": [0, -0.5, 0], "scale": [0.5] * 3, "components": [
                     {"type": "Model", "address": "qw_demo/Lithium_model"},
                     {"type": "SphereCollider", "center": [0, 0.55, 0], "radius": 0.6},
                     {"type": "NormalMode_RotAtomic", "zoomOutMin": 0.3, "zoomOutMax": 2.5, "Cube": holder}]},
             ]}),
            at_top({"name": "Labels", "children": [
                white_label("Caption", "The element cube", "Element/Caption", 28)]}, 190, 60, 480),
            at_bottom({"name": "CubeInfo", "children": [
                white_label("Hint", "Tap the atom button to see inside Lithium.", "Element/Hint", 20)]}, 380, 50),
            at_left({"name": "AtomInfo", "active": False, "components": [
                {"type": "NormalMode_AtomInfo", "protonNum": 3, "neutronNum": 4, "electronNum": 3,
                 "valenceNum": 1, "shellNum": 2}],
             "children": [atom_line("Protons", "Protons: {[PROTON]}", "Atom/Protons"),
                          atom_line("Neutrons", "Neutrons: {[NEUTRON]}", "Atom/Neutrons"),
                          atom_line("Electrons", "Electrons: {[ELECTRON]}", "Atom/Electrons"),
                          atom_line("Valence", "Valence electrons: {[VALENCE]}", "Atom/Valence"),
                          atom_line("Shells", "Shells: {[SHELL]}", "Atom/Shells")]}),
            at_bottom({"name": "Controls", "components": [{"type": "HorizontalLayoutGroup"}], "children": [
                {"name": "Switch", "components": [
                    {"type": "Image"},
                    {"type": "Button", "interactable": True, "onClick": [
                        {"target": holder, "component": "NormalMode_RotObject", "op": "OpenOrCloseInfo"},
                        # The pinch then scales from the atom's starting scale.
                        {"target": holder + "/Atom", "component": "NormalMode_RotAtomic", "op": "ReScale",
                         "arg": 0.5}]}],
                 "children": [label("Label", "Atom or cube", "Element/Switch"),
                              {"name": "Icon", "components": [{"type": "Image", "sprite": "Sprites/atom_icon"}]}]},
                ui_button("Reset", "Reset", "Element/Reset", holder, "NormalMode_RotObject", "ResetOriginPose"),
            ]}, height=110),
        ],
    }]}


def traffic_light_template():
    """A car drives along the road through three coloured zones; the light shows the colour of the zone
    the car is in, and a counter counts the seconds since it set off."""
    root = "TrafficLight"
    colours = {"Red": [0.9, 0.1, 0.1, 1], "Yellow": [0.95, 0.8, 0.1, 1], "Green": [0.1, 0.8, 0.2, 1]}
    # Each bulb's light is dimmer than the scene's own, so the scene keeps its light direction.
    bulbs = [{"name": name, "position": [0, 0.072 - 0.012 * i, -0.0045], "scale": [0.009] * 3,
              "components": [{"type": "MeshRenderer", "shape": "Sphere"},
                             {"type": "Light", "color": colour, "intensity": 0.3}]}
             for i, (name, colour) in enumerate(colours.items())]
    materials = {name: {"name": name + "Light", "color": [c * 0.35 for c in colour[:3]] + [1],
                        "emissionColor": colour} for name, colour in colours.items()}
    zones = [{"name": name + "Zone", "tag": "trafficlight" + name.lower(), "position": [x, 0.004, 0.02],
              "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.02, 0.01, 0.02]}],
              "children": [{"name": "Mark", "rotation": [90, 0, 0], "scale": [0.02, 0.02, 0.02],
                            "components": [{"type": "MeshRenderer", "shape": "Quad", "color": colours[name]}]}]}
             for name, x in (("Red", -0.04), ("Yellow", 0.0), ("Green", 0.04))]
    return {"objects": [{
        "name": root,
        "components": [{"type": "Canvas"}],
        "children": [
            {"name": "Pole", "position": [0, 0, -0.02], "components": [
                {"type": "TrafficLightStateManager",
                 "redLightMaterial": materials["Red"], "yellowLightMaterial": materials["Yellow"],
                 "greenLightMaterial": materials["Green"],
                 "redLight": root + "/Pole/Red", "yellowLight": root + "/Pole/Yellow",
                 "greenLight": root + "/Pole/Green"}],
             "children": [
                 {"name": "Post", "position": [0, 0.03, 0], "scale": [0.005, 0.06, 0.005],
                  "components": [{"type": "MeshRenderer", "shape": "Cube", "color": [0.5, 0.5, 0.52, 1]}]},
                 {"name": "Housing", "position": [0, 0.06, 0], "scale": [0.014, 0.038, 0.006],
                  "components": [{"type": "MeshRenderer", "shape": "Cube", "color": [0.15, 0.15, 0.17, 1]}]},
             ] + bulbs},
            {"name": "Road", "position": [0, 0.001, 0.02], "rotation": [90, 0, 0], "scale": [0.12, 0.025, 1],
             "components": [{"type": "MeshRenderer", "shape": "Quad", "color": [0.3, 0.3, 0.32, 1]}]},
        ] + zones + [
            {"name": "Car", "position": [-0.06, 0.006, 0.02], "scale": [0.012, 0.008, 0.008], "components": [
                {"type": "MeshRenderer", "shape": "Cube", "color": [0.2, 0.45, 0.95, 1]},
                {"type": "SphereCollider", "radius": 0.2},
                {"type": "AudioSource", "playOnAwake": False},
                {"type": "TrafficLightStateTrigger", "stateM": root + "/Pole", "audioS": root + "/Car",
                 "clip1": "Sounds/chime", "clip2": "Sounds/low"},
                {"type": "PathFollower", "points": [[-0.06, 0.006, 0.02], [0.06, 0.006, 0.02]], "speed": 0.02}]},
            at_top(white_label("Caption", "Stop on red, go on green", "Traffic/Caption", 28), 190, 60, 480),
            at_top({"name": "Seconds", "components": [
                {"type": "Text", "text": "0", "fontSize": 30, "color": WHITE},
                {"type": "CountDownCounter", "numDisplay": root + "/Seconds"}]}, 370, 60, 200),
            at_bottom({"name": "Drive", "components": [
                {"type": "Image"},
                {"type": "Button", "interactable": True, "onClick": [
                    {"target": root + "/Car", "component": "PathFollower", "op": "ResetToStart"},
                    {"target": root + "/Car", "component": "PathFollower", "op": "StartMovement"},
                    {"target": root + "/Seconds", "component": "CountDownCounter", "op": "SetInitiateStatus"}]}],
             "children": [label("Label", "Drive", "Traffic/Drive")]}),
        ],
    }]}


def snowy_owl_template():
    """The owl and its animator, driven from the keyboard; a watcher on the card turns to look at it."""
    root = "SnowyOwl"
    owl = root + "/Owl"
    ground = ["Idle", "Walk", "TurnLeft", "TurnRight", "Eat", "Die"]
    air = ["TakeOff", "Fly", "Glide", "FlyLeft", "FlyRight", "Attack", "Landing"]
    when = {"Idle": "idle", "Walk": "walk", "TurnLeft": "turnleft", "TurnRight": "turnright", "Eat": "eat",
            "Die": "die", "TakeOff": "takeoff", "Fly": "fly", "Glide": "glide", "FlyLeft": "flyleft",
            "FlyRight": "flyright", "Attack": "attack", "Landing": "landing"}
    # On the ground every state reaches every other and takes off; in the air likewise, and landing ends
    # on the ground. A looping meal ends by itself ("EndLoop").
    transitions = [{"from": "Eat", "to": "Idle", "when": "EndLoop"}]
    for group, extra in ((ground, ["TakeOff"]), (air[1:], ["Landing"])):
        for a in group:
            for b in group + extra:
                if a != b and not (a == "Die" and b != "Idle"):
                    transitions.append({"from": a, "to": b, "when": when[b]})
    transitions += [{"from": "TakeOff", "to": "Fly", "when": "fly"}, {"from": "Landing", "to": "Idle", "when": "idle"}]
    keys = [("W", "walk / fly", "Owl/KeyW"), ("Space", "take off and land", "Owl/KeySpace"),
            ("S", "stand / glide", "Owl/KeyS"), ("A D", "turn", "Owl/KeyAD"), ("E", "eat", "Owl/KeyE"),
            ("F", "attack", "Owl/KeyF"), ("Up Down", "higher, lower", "Owl/KeyUpDown")]
    return {"objects": [{
        "name": root,
        "components": [{"type": "Canvas"}],
        "children": [
            {"name": "Owl", "scale": [0.045] * 3, "components": [
                {"type": "Model", "address": "qw_demo/SnowyOwl_model"},
                {"type": "Animator", "states": ground + air, "defaultState": "Idle", "transitions": transitions,
                 "stateLengths": {"TakeOff": 0.5, "Landing": 0.5}},
                {"type": "SnowyOwl", "speed": 0.2},
                {"type": "LoopBehaviour", "state": "Eat", "loopTimeMin": 2, "loopTimeMax": 4},
                {"type": "AnimationDelay", "state": "TakeOff", "delayTime": 0.2, "firstAnimation": owl + "/Flap"}],
             "children": [{"name": "Flap", "components": [
                 {"type": "Animation", "clipName": "Flap", "clipLength": 0.4, "playAutomatically": False},
                 {"type": "AudioSource", "playOnAwake": False}]}]},
            {"name": "Watcher", "position": [0.04, 0.02, 0.035], "scale": [0.008, 0.008, 0.016], "components": [
                {"type": "MeshRenderer", "shape": "Cube", "color": [0.25, 0.25, 0.3, 1]},
                {"type": "CameraLookAtOwl", "target": owl}]},
            at_top(white_label("Caption", "Fly the snowy owl", "Owl/Caption", 28), 190, 60, 480),
            at_left({"name": "Keys", "children": [white_label(k, "%s: %s" % (k, what), term, 18)
                                                  for k, what, term in keys]}, 360, 300, 280),
        ],
    }]}


def chameleon_template():
    """A chameleon that changes its skin every few seconds, fades away and back, and a leaf that turns
    over to show what is written on its back."""
    root = "Chameleon"
    model = root + "/Model"
    skins = [{"name": name, "color": colour} for name, colour in (
        ("Leaf", [0.3, 0.75, 0.3, 1]), ("Sand", [0.85, 0.7, 0.4, 1]), ("Bark", [0.45, 0.3, 0.2, 1]),
        ("Sky", [0.35, 0.6, 0.9, 1]))]
    part = lambda name, at, size, colour: {"name": name, "position": at, "scale": size, "components": [
        {"type": "MeshRenderer", "shape": "Sphere", "color": colour}]}
    return {"objects": [{
        "name": root,
        "components": [{"type": "Canvas"}],
        "children": [
            {"name": "Model", "position": [0, 0.02, 0], "components": [
                {"type": "ChameleonTextureChange", "defaultBodyRenderer": model + "/Body",
                 "defaultLeftEyeRenderer": model + "/LeftEye", "defaultRightEyeRenderer": model + "/RightEye",
                 "skinMaterial": skins, "timeToChange": 2, "changeRate": 3},
                {"type": "LerpAlpha"}],
             "children": [part("Body", [0, 0, 0], [0.05, 0.025, 0.025], [0.3, 0.75, 0.3, 1]),
                          part("LeftEye", [0.022, 0.008, 0.01], [0.008] * 3, [0.3, 0.75, 0.3, 1]),
                          part("RightEye", [0.022, 0.008, -0.01], [0.008] * 3, [0.3, 0.75, 0.3, 1])]},
            # The flip turns the leaf's pivot; its blade stands up to face the viewer either way round.
            {"name": "Leaf", "position": [-0.04, 0.035, 0.0], "rotation": [-90, 0, 0], "scale": [0.025] * 3,
             "components": [{"type": "RotateClamp", "objectToRotate": root + "/Leaf",
                             "frontObject": [root + "/Front"], "backObject": [root + "/Back"]}],
             "children": [{"name": "Blade", "rotation": [90, 0, 0], "components": [
                 {"type": "MeshRenderer", "shape": "Quad", "color": [0.35, 0.7, 0.25, 1]}]},
                          {"name": "Underside", "rotation": [-90, 0, 0], "components": [
                 {"type": "MeshRenderer", "shape": "Quad", "color": [0.65, 0.8, 0.45, 1]}]}]},
            at_top(white_label("Caption", "The chameleon", "Chameleon/Caption", 28), 190, 60, 480),
            at_bottom(white_label("Front", "Front of the leaf: chameleons eat insects.", "Chameleon/Front", 20),
                      350, 50),
            at_bottom(white_label("Back", "Back of the leaf: their eyes turn on their own.", "Chameleon/Back", 20,
                                  active=False), 350, 50),
            at_bottom({"name": "Controls", "components": [{"type": "HorizontalLayoutGroup"}], "children": [
                ui_button("Fade", "Hide or show", "Chameleon/Fade", model, "LerpAlpha", "AlphaStatus"),
                ui_button("Flip", "Turn the leaf", "Chameleon/Flip", root + "/Leaf", "RotateClamp",
                          "Rotatestatus")]}),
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


# The content tag of each learning-scene card (the AR scene's scan hint leaves while tagged content is on
# screen, and the action buttons follow the tag); cards not named here are tagged "GEOMETRY".
SCENE_CARD_TAGS = {
    "Heart": "HUMAN_ANATOMY", "BodySystems": "HUMAN_ANATOMY", "TrafficLight": "TRAFFIC_LIGHT",
    "Galaxy": "SPACE", "Planets": "SPACE", "SpaceInfo": "SPACE", "Rocket": "SPACE-ANIMATION",
    "DinoSwap": "DINOSAURS", "Triceratops": "DINOSAURS",
    "SnowyOwl": "LANDANIMALS", "Chameleon": "LANDANIMALS", "Beetle": "LANDANIMALS",
}


# Cards whose content is a learning scene of its own, by series label.
SCENE_CARDS = {
    "qw_demo": {"RobotGrid": robot_grid_template, "Heart": heart_template,
                "TransformGrid": transformation_grid_template, "CubeSections": cube_sections_template,
                "BlockPath": block_path_template, "Planets": planets_template,
                "ActionPanel": action_panel_template, "SpaceInfo": space_info_template,
                "DinoSwap": dino_swap_template, "Seasons": seasons_template, "Rocket": rocket_template,
                "BodySystems": body_systems_template, "Galaxy": galaxy_template, "Exploder": exploder_template,
                "ExplodedView": exploded_view_template, "ElementCube": element_cube_template,
                "TrafficLight": traffic_light_template, "SnowyOwl": snowy_owl_template,
                "Chameleon": chameleon_template, "Beetle": beetle_template,
                "Triceratops": triceratops_template},
}

# Models the learning-scene cards of a pack place, beyond the pack's own cards, by series label: address
# name -> model of make_models.
SCENE_MODELS = {"qw_demo": {"Tyrannosaurus": "Tyrannosaurus", "Elephant": "Elephant", "Earth": "Earth",
                            "Rocket": "Rocket", "SoilLayers": "SoilLayers", "Lithium": "Lithium",
                            "SnowyOwl": "Owl"}}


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


# The element records of the periodic table's cubes: (symbol, atomic number, electrons by shell, category,
# outer colour by category).
ELEMENT_RECORDS = {
    "Hydrogen": ("H", "1", "1", "Nonmetal", [0.4, 0.73, 0.42, 1]),
    "Helium": ("He", "2", "2", "Noble gas", [0.67, 0.28, 0.74, 1]),
    "Carbon": ("C", "6", "2, 4", "Nonmetal", [0.4, 0.73, 0.42, 1]),
    "Oxygen": ("O", "8", "2, 6", "Nonmetal", [0.4, 0.73, 0.42, 1]),
}


def element_cells(elements):
    """A row of element cubes over the table's cube, each built from its element's record."""
    template = {"name": "ElementCubeTemplate", "active": False,
                "components": [{"type": "MeshRenderer", "shape": "Cube"}],
                "children": [text(n, "") for n in ("Name", "Electrons", "Symbol", "Number", "Category")] +
                [{"name": "Structure", "position": [0, 0, -0.51], "scale": [0.8, 0.8, 0.8],
                  "components": [{"type": "MeshRenderer", "shape": "Quad"}]}]}
    cells = []
    for i, element in enumerate(e for e in elements if e in ELEMENT_RECORDS):
        symbol, number, electrons, category, outer = ELEMENT_RECORDS[element]
        cells.append({"name": "Cube " + element, "position": [(i - 1.5) * 0.42, 0.72, 3.2], "components": [
            {"type": "GeneratePeriodicCube", "cubeToInstantiate": "ElementCubeTemplate",
             "scale": [0.3, 0.3, 0.3],
             "elementsPreset": {"elementName": element, "electronNumber": electrons, "elementShortForm": symbol,
                                "atomicNumber": number, "elementCategory": category, "outerColor": outer,
                                "elementAtomicStructure": "Sprites/%s_structure" % element.lower(),
                                # The faces a lighter tint of the category's colour.
                                "edgeColor": [0.15, 0.15, 0.2, 1],
                                "facesColor": [min(1, c * 1.15) for c in outer[:3]] + [1]}}]})
    return [template] + cells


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
        ] + element_cells(elements) + [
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
        for address, model in SCENE_MODELS.get(label, {}).items():
            entries.append(("models/%s.glb" % address, make_models.build(model)))
            assets.append({"address": "%s/%s_model" % (label, address), "kind": "model", "bundle": label,
                           "path": "models/%s.glb" % address, "labels": [label]})
        for card, make in SCENE_CARDS.get(label, {}).items():
            path = "templates/%s.template.json" % card
            content = make()
            content["objects"][0].setdefault("tag", SCENE_CARD_TAGS.get(card, "GEOMETRY"))
            entries.append((path, dumps(content)))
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
                                     ("ActionPanel", 0.1), ("SpaceInfo", 0.1), ("DinoSwap", 0.1),
                                     ("Seasons", 0.1), ("Rocket", 0.1), ("BodySystems", 0.1), ("Galaxy", 0.1),
                                     ("Exploder", 0.1), ("ExplodedView", 0.1), ("ElementCube", 0.1),
                                     ("TrafficLight", 0.1), ("SnowyOwl", 0.1), ("Chameleon", 0.1), ("Beetle", 0.1),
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
