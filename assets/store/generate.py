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
    root = {"name": "SeriesContent", "components": [{"type": "Canvas"}], "children": []}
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
             "previousDescButton": root + "/Panel/Previous", "nextDescButton": root + "/Panel/Next",
             "narrationButton": root + "/Panel/Narration",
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
            {"name": "Panel", "position": [0, -215, 0], "children": [
                {"name": "Title", "components": [{"type": "Text", "text": "", "fontSize": 28}]},
                {"name": "Description", "components": [{"type": "Text", "text": "", "fontSize": 20}]},
                button("Previous", "Previous", "Sections/Previous"),
                button("Next", "Next", "Sections/Next"),
                button("Narration", "Listen", "Sections/Listen")]},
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


# Models of the learning-scene cards, by series label: address name -> model of make_models.
SCENE_MODELS = {"qw_demo": {"Lithium": "Lithium", "SnowyOwl": "Owl"}}


# Cards whose content is a learning scene of its own, by series label.
SCENE_CARDS = {
    "qw_demo": {"RobotGrid": robot_grid_template, "Heart": heart_template,
                "TransformGrid": transformation_grid_template, "CubeSections": cube_sections_template,
                "ElementCube": element_cube_template, "TrafficLight": traffic_light_template,
                "SnowyOwl": snowy_owl_template, "Chameleon": chameleon_template},
}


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
            {"name": "PeriodicTableCamera", "components": [{"type": "Camera", "fieldOfView": 50}]},
            {"name": "Light", "rotation": [40, -30, 0], "components": [{"type": "Light"}]},
            {"name": "PeriodicCube", "position": [0, -0.55, 2.6],
             "components": [{"type": "Model", "address": "qw_periodictable/PeriodicCube_model"}]},
        ] + element_cells(elements) + [
            {"name": "Placer", "components": [
                {"type": "AddresableReferenceLoader",
                 "assetReferences": ["qw_periodictable/" + e for e in elements]}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Title", "components": [{"type": "Text", "text": "Periodic Table", "fontSize": 36}]},
                {"name": "Elements", "components": [{"type": "HorizontalLayoutGroup"}], "children": cells},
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
        for address, model in SCENE_MODELS.get(label, {}).items():
            entries.append(("models/%s.glb" % address, make_models.build(model)))
            assets.append({"address": "%s/%s_model" % (label, address), "kind": "model", "bundle": label,
                           "path": "models/%s.glb" % address, "labels": [label]})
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
                                     ("CubeSections", 0.1), ("ElementCube", 0.1), ("TrafficLight", 0.1),
                                     ("SnowyOwl", 0.1), ("Chameleon", 0.1)]),
    "LandAnimals": ("../streaming/Tracking", [("Lion", 0.1), ("Zebra", 0.1), ("Owl", 0.08)]),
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
