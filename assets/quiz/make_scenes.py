#!/usr/bin/env python3
"""Writes the quiz scenes into assets/scenes: the quiz menu (CS_StartMenu), the question-file quiz
(CS_Game), the arithmetic quiz (CS_Arithmetic), the category grid (CS_Categories), the category
wheel (CS_CategoryWheel) and the picture quiz of authored question assets (CS_Pictures). The five games
share one screen layout, built here once.

Run it again after changing a layout; the output is deterministic.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "scenes")

CONTROLLER = "GameController"


def obj(name, components=(), children=(), **extra):
    o = {"name": name}
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


# The localisation terms of the screens' fixed labels: a text() or button() showing one of these English
# phrases shows its term's phrase in the app's language (both tables hold every term).
PHRASE_TERMS = {
    "Quiz": "Quiz/QuizGame",
    "Arithmetic": "Quiz/Arithmetic",
    "Categories": "Quiz/Categories",
    "Category wheel": "Quiz/CategoryWheel",
    "Champion arithmetic": "Quiz/ChampionArithmetic",
    "Music on / off": "Quiz/Music",
    "How many players?": "Quiz/HowManyPlayers",
    "Slide the number of players (1 to 3), then press Start. Players take turns.": "Quiz/PlayersHint",
    "Back to the quiz menu": "Quiz/BackToMenu",
    "Play the sound": "Quiz/PlaySound",
    "Game over": "Quiz/GameOver",
    "One more life": "Quiz/ExtraLife",
    "Start again": "Quiz/StartAgain",
    "Quiz menu": "Quiz/Menu",
    "Well done!": "Quiz/WellDone",
    "Play again": "Quiz/PlayAgain",
    "Close the picture": "Quiz/ClosePicture",
    "  ★ winner": "Quiz/Winner",
    "Pick a category. Win one to open the next.": "Quiz/PickCategory",
    "Back to the categories": "Quiz/BackToCategories",
    "The wheel picks the next category. Three categories make a series.": "Quiz/WheelHint",
    "Play the next category": "Quiz/PlayNextCategory",
    "Series complete!": "Quiz/SeriesComplete",
    "Play another series": "Quiz/PlayAnotherSeries",
    "Back to the wheel": "Quiz/BackToWheel",
}

# The categories' names as the screens show them (the names themselves stay the records' keys).
CATEGORY_TERMS = {name: "Quiz/Category/" + name for name in ("Animals", "Space", "Dinosaurs", "Plants", "Colours")}


def text(name, value="", size=24, **extra):
    components = [{"type": "Text", "text": value, "fontSize": size}]
    if value in PHRASE_TERMS:
        components.append({"type": "Localize", "term": PHRASE_TERMS[value]})
    return obj(name, components, **extra)


def hidden_text(name, value=""):
    """A text the game writes and a line() shows: hidden itself, so a number never stands alone."""
    return text(name, value, active=False)


# The localisation terms of the screen lines' labels (their English phrases are the formats below).
LINE_TERMS = {
    "{1}: {2} points": "Quiz/PlayerPoints",
    "{1} · score {2} · lives {3}": "Quiz/PlayerLine",
    "right answers {1}": "Quiz/RightAnswers",
    "bonus {1} points": "Quiz/Bonus",
    "time left {1} s": "Quiz/TimeLeft",
    "question {1}": "Quiz/Question",
    "{1}. {2}, {3} · {4} points · {5} podiums": "Quiz/RankingRow",
}


def line(name, fmt, sources, size=24, empty_with_sources=False):
    """One screen line joining a label and the texts the game writes ("score {1}")."""
    component = {"type": "UITextLine", "format": fmt, "sources": sources, "emptyWithSources": empty_with_sources}
    if fmt in LINE_TERMS:
        component["term"] = LINE_TERMS[fmt]
    return obj(name, [{"type": "Text", "text": "", "fontSize": size}, component])


def picture_name(name, image):
    return obj(name, [{"type": "Text", "text": "", "fontSize": 20}, {"type": "UIPictureName", "image": image}])


def bind(target, component, op, arg=None):
    b = {"target": target, "component": component, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def show(target, shown):
    return bind(target, "SceneObject", "SetActive", shown)


def button(name, label, on_click, components=(), children=()):
    return obj(name, [{"type": "Image"}, {"type": "Button", "onClick": on_click}, *components],
               [text("Text", label, 26), *children])


def call(op, arg=None):
    return bind(CONTROLLER, "ZelGameController", op, arg)


def localized(name, term, value, size=24, **extra):
    """A text that shows the phrase of `term` in the current language (`value` is the English one)."""
    return obj(name, [{"type": "Text", "text": value, "fontSize": size}, {"type": "Localize", "term": term}], **extra)


def localized_button(name, term, label, on_click, components=(), children=()):
    return obj(name, [{"type": "Image"}, {"type": "Button", "onClick": on_click}, *components],
               [localized("Text", term, label, 26), *children])


# Every quiz screen is drawn on the app's light paper colour, so its dark texts read.
CANVAS = {"type": "Canvas", "background": "#F3EFE6"}


# Colours a heading cycles through while it is shown.
CHEER_COLOURS = [[1, 0.8, 0.2, 1], [1, 0.45, 0.3, 1], [0.9, 0.35, 0.8, 1], [0.35, 0.7, 1, 1]]


def cheering(heading):
    heading["components"].append({"type": "ZelAnimateColors", "colorList": CHEER_COLOURS, "changeTime": 0.5,
                                  "changeSpeed": 4})
    return heading


def pause_controls():
    """The game's pause: a button that freezes game time (the timer, the follow-ups' waits) and a screen
    whose intro plays on real time, with the resume button selected for keyboard play."""
    button_ = localized_button("PauseButton", "Quiz/Pause", "Pause", [
        bind("Pause", "ZelPause", "Pause"), show("Canvas/PauseScreen", True),
        bind("Canvas/PauseScreen", "ZelPlaySound", "PlaySound")])
    screen = obj("PauseScreen", [
        {"type": "Animation", "clipName": "PauseIntro", "clipLength": 0.4, "playAutomatically": False},
        {"type": "ZelAnimateUI", "introAnimation": {"name": "PauseIntro", "length": 0.4}},
        {"type": "ZelSelectButton", "selectedButton": "Canvas/PauseScreen/ResumeButton", "forceSelect": True},
        {"type": "ZelPlaySound", "sound": "Sounds/chime", "soundSourceTag": "Sound", "playOnStart": False},
    ], [
        localized("Heading", "Quiz/Paused", "Paused", 34),
        localized("Hint", "Quiz/PausedHint", "The game is waiting for you: the clock has stopped.", 20),
        localized_button("ResumeButton", "Quiz/Resume", "Resume", [
            bind("Canvas/PauseScreen", "ZelSelectButton", "RevertSelection"), show("Canvas/PauseScreen", False),
            bind("Pause", "ZelPause", "Resume")]),
    ], active=False)
    return obj("Pause", [{"type": "ZelPause", "pauseOnStart": False}]), button_, screen


def leave_button(name, label, scene, path, term=None):
    """A button that loads `scene` after a short delay, through its own ZelLoadLevel; with `term`, its
    label is that phrase."""
    make = (lambda *a: localized_button(name, term, label, *a)) if term else (lambda *a: button(name, label, *a))
    return make([bind(path, "ZelLoadLevel", "LoadLevel")],
                [{"type": "ZelLoadLevel", "levelName": scene, "loadDelay": 0.3, "soundSourceTag": "Sound",
                  "soundLoad": "Sounds/chime"}])


def music():
    return obj("Music", [{"type": "AudioSource", "clip": "Sounds/low", "loop": True, "volume": 1},
                         {"type": "ZelGlobalMusic"}], tag="Music")


def authored(question, answers, right, followup, bonus, seconds, image=None):
    """A question written in the scene: every text present, empty where not needed."""
    q = {"question": question, "imageURL": "", "soundURL": "", "followup": followup, "followupImageURL": "",
         "followupSoundURL": "", "bonus": bonus, "time": seconds,
         "answers": [{"answer": a, "imageURL": "", "soundURL": "", "isCorrect": i == right}
                     for i, a in enumerate(answers)]}
    if image:
        q["image"] = "Images/" + image
    return q


FALLBACK_QUESTIONS = [
    authored("Which fruit is round and red?", ["Apple", "Banana", "Pear", "Lemon"], 0, "Apples grow on trees.", 100, 15,
             "apple"),
    authored("How many legs does a cat have?", ["Two", "Four", "Six", "Eight"], 1, "Cats walk on four legs.", 100, 15),
    authored("Which planet do we live on?", ["Mars", "Earth", "Venus", "Jupiter"], 1, "Earth is our home.", 200, 12,
             "planet"),
    authored("What do bees make?", ["Honey", "Milk", "Silk", "Bread"], 0, "Bees make honey from nectar.", 200, 12),
    authored("How many days are in a week?", ["Five", "Six", "Seven", "Eight"], 2, "", 300, 10),
    authored("Which season comes after winter?", ["Autumn", "Summer", "Spring", "Winter"], 2, "Spring brings flowers.",
             300, 10),
    authored("What colour is a clear sky?", ["Green", "Blue", "Red", "Purple"], 1, "", 100, 15),
    authored("Which shape has three sides?", ["Square", "Circle", "Triangle", "Star"], 2, "", 200, 12, "star"),
]


def players():
    colours = [[0.9, 0.2, 0.2, 1], [0.2, 0.4, 0.9, 1], [0.2, 0.7, 0.3, 1]]
    out = []
    for i in range(3):
        slot = f"Canvas/PlayersObject/Player{i + 1}"
        out.append({"name": f"Player {i + 1}", "nameText": slot + "/Name", "scoreText": slot + "/Score",
                    "livesBar": slot + "/Lives", "color": colours[i]})
    return out


def result_rows(path):
    """The victory screen's rows: the game writes the name into the row and the score into its first
    child; the line shows both."""
    rows = []
    for i in range(3):
        row = f"{path}/Row{i + 1}"
        rows.append(obj(f"Row{i + 1}", [{"type": "Text", "text": "", "enabled": False}], [
            obj("Score", [{"type": "Text", "text": "", "enabled": False}]),
            line("Line", "{1}: {2} points", [row, row + "/Score"], empty_with_sources=True),
            text("WinnerIcon", "  ★ winner")]))
    return rows


def game_layout(title, controller, extra_roots=(), start_screen=True, victory_buttons=None, extra_screens=(),
                progress=False, title_term=None):
    """`progress`: the game has a question limit, shown as "question 3/8" and "right answers 6/8".
    `title_term`: the phrase the title shows, when it has one."""
    fields = {"type": "ZelGameController", "players": players(), "numberOfPlayers": 1,
              "questionObject": "Canvas/Question", "bonusObject": "Canvas/BonusRow/Bonus",
              "gameOverCanvas": "Canvas/GameOver", "victoryCanvas": "Canvas/Victory",
              "largerImageCanvas": "Canvas/LargerImage", "mainMenuLevelName": "CS_StartMenu",
              "soundCorrect": "Sounds/ding", "soundWrong": "Sounds/low", "soundTimeUp": "Sounds/low",
              "soundVictory": "Sounds/chime", "soundGameOver": "Sounds/low"}
    if start_screen:
        fields["startCanvas"] = "Canvas/StartScreen"
    fields.update(controller)

    slots = []
    for i in range(3):
        slot = f"Canvas/PlayersObject/Player{i + 1}"
        slots.append(obj(f"Player{i + 1}", children=[
            line("Line", "{1} · score {2} · lives {3}", [slot + "/Name", slot + "/Score", slot + "/Lives/Text"]),
            hidden_text("Name", f"Player {i + 1}"), hidden_text("Score", "0"),
            obj("Lives", [{"type": "Image"}, {"type": "UIRect", "size": [96, 16]}], [text("Text", "3")], active=False)]))

    rows = result_rows("Canvas/Victory/ScoreTexts/Players")
    victory_progress = [hidden_text("TextProgress"),
                        line("ProgressLine", "right answers {1}", ["Canvas/Victory/ScoreTexts/TextProgress"],
                             empty_with_sources=True)] if progress else []

    screens = []
    if start_screen:
        screens.append(obj("StartScreen", children=[
            text("Heading", "How many players?", 30),
            text("Hint", "Slide the number of players (1 to 3), then press Start. Players take turns.", 20),
            obj("NumberOfPlayers",
                [{"type": "Slider", "minValue": 1, "maxValue": 3, "value": 1, "wholeNumbers": True,
                  "onValueChanged": [call("SetNumberOfPlayers")]}],
                [obj("HandleSlideArea", children=[obj("Handle", children=[text("Text", "1 PLAYERS")])])]),
            line("PlayersCount", "{1}", ["Canvas/StartScreen/NumberOfPlayers/HandleSlideArea/Handle/Text"]),
            localized_button("StartButton", "Start/Start", "Start", [show("Canvas/StartScreen", False), call("StartGame")]),
            leave_button("BackButton", "Back to the quiz menu", "CS_StartMenu", "Canvas/StartScreen/BackButton"),
        ]))

    if victory_buttons is None:
        victory_buttons = [button("AgainButton", "Play again", [call("Restart")]),
                           button("MenuButton", "Quiz menu", [call("MainMenu")])]

    pause, pause_button, pause_screen = pause_controls()
    canvas = obj("Canvas", [CANVAS], [
        localized("Title", title_term, title, 36) if title_term else text("Title", title, 36),
        pause_button,
        obj("PlayersObject", children=slots),
        obj("Turn", [{"type": "Text", "text": "", "fontSize": 24}, {"type": "ZelTurnText"}]),
        obj("BonusRow", children=[line("Line", "bonus {1} points", ["Canvas/BonusRow/Bonus/Text"],
                                       empty_with_sources=True),
                                  obj("Bonus", [{"type": "Animation", "clipName": "BonusPulse", "clipLength": 0.3,
                                                 "playAutomatically": False}], [hidden_text("Text")])]),
        obj("TimerIcon", [{"type": "Animation", "clipName": "TimerShake", "clipLength": 0.5,
                           "playAutomatically": False}], [
            line("Line", "time left {1} s", ["Canvas/TimerIcon/Text"], empty_with_sources=True),
            obj("Bar", [{"type": "Image"}, {"type": "Slider", "interactable": False, "value": 1},
                        {"type": "UIFillMirror"}]),
            hidden_text("Text")]),
        *([obj("ProgressObject", children=[line("Line", "question {1}", ["Canvas/ProgressObject/Text"],
                                                 empty_with_sources=True),
                                            hidden_text("Text")])] if progress else []),
        obj("Question", children=[
            text("Text", "", 30),
            obj("Image", [{"type": "Image"}, {"type": "UIRect", "size": [256, 256]}], active=False),
            obj("Video", active=False),
            button("ButtonPlaySound", "Play the sound", [call("PlayQuestionSound")]),
        ]),
        # The panel becomes a button while a picture or a follow-up is shown, which draws as one line.
        picture_name("QuestionPicture", "Canvas/Question/Image"),
        obj("ContinueHint", [{"type": "Text", "text": "", "fontSize": 20}, {"type": "ZelContinueHint"}]),
        obj("Answers", children=[
            button(f"Answer{i + 1}", "", [], children=[obj("Image", [{"type": "Image"}], active=False)])
            for i in range(4)]),
        *screens,
        obj("GameOver", active=False, children=[
            text("Heading", "Game over", 34),
            obj("ScoreTexts", children=[text("TextScore", "Score:"), text("TextHighScore", "High score:")]),
            button("ExtraLifeButton", "One more life", [call("ExtraLife")]),
            button("RestartButton", "Start again", [call("Restart")]),
            button("MenuButton", "Quiz menu", [call("MainMenu")]),
        ]),
        obj("Victory", active=False, children=[
            cheering(text("Heading", "Well done!", 34)),
            obj("ScoreTexts", children=[text("TextScore", "Score:"), text("TextHighScore", "High score:"),
                                        obj("Players", children=rows), *victory_progress]),
            text("TextResult", "", 28),
            *victory_buttons,
        ]),
        *extra_screens,
        obj("LargerImage", active=False, children=[
            obj("Image", [{"type": "Image"}]), obj("Video"),
            picture_name("PictureName", "Canvas/LargerImage/Image"),
            button("CloseButton", "Close the picture", [show("Canvas/LargerImage", False)]),
        ]),
        obj("LoadError", active=False, children=[
            text("Text", ""),
            button("CloseButton", "OK", [show("Canvas/LoadError", False)]),
        ]),
        pause_screen,
    ])

    return {"objects": [
        obj(CONTROLLER, [fields], tag="GameController"),
        obj("SoundSource", [{"type": "AudioSource", "playOnAwake": False}], tag="Sound"),
        obj("Menu", [{"type": "AndroidApplicationExit", "directExitToScene": True, "sceneName": "CS_StartMenu"}]),
        music(),
        pause,
        *extra_roots,
        canvas,
    ]}


def start_menu():
    entries = [
        ("QuizButton", "Quiz", "CS_Game"),
        ("ArithmeticButton", "Arithmetic", "CS_Arithmetic"),
        ("CategoriesButton", "Categories", "CS_Categories"),
        ("WheelButton", "Category wheel", "CS_CategoryWheel"),
    ]
    buttons = [leave_button(name, label, scene, f"Canvas/Buttons/{name}") for name, label, scene in entries]
    champion = leave_button("ChampionButton", "Champion arithmetic", "CS_Arithmetic", "Canvas/Buttons/ChampionButton")
    champion["components"].append({"type": "ZelLockLevelButton", "recordKey": "CS_GameHighScore", "valueToUnlock": 1000,
                                   "lockedMessage": "Get 1000 points in Single Player",
                                   "lockedTerm": "Quiz/LockedChampion"})
    buttons.append(champion)
    pictures = leave_button("PicturesButton", "Picture quiz", "CS_Pictures", "Canvas/Buttons/PicturesButton")
    pictures["children"][0]["components"].append({"type": "Localize", "term": "Quiz/PictureQuiz"})
    buttons.append(pictures)
    return {"objects": [
        obj("SoundSource", [{"type": "AudioSource", "playOnAwake": False}], tag="Sound"),
        music(),
        obj("Menu", [{"type": "AndroidApplicationExit", "directExitToScene": True, "sceneName": "HomeScene"}]),
        obj("Canvas", [CANVAS], [
            cheering(localized("Title", "Home/QuizGames", "Quiz Games", 40)),
            obj("Buttons", [{"type": "GridLayoutGroup", "constraintCount": 3}, {"type": "ZelDynamicGrid"}], buttons),
            button("SoundButton", "Music on / off", [bind("Canvas/SoundButton", "ZelToggleSound", "ToggleSound")],
                   [{"type": "ZelToggleSound", "soundObjectTag": "Music", "playerPref": "SoundVolume"}]),
            localized_button("ChampionsButton", "Quiz/Champions", "Champions", [show("Canvas/Champions", True)]),
            leave_button("BackButton", "Back", "HomeScene", "Canvas/BackButton", term="Series/Back"),
            localized_button("QuitButton", "Quiz/Quit", "Quit", [bind("Canvas/QuitButton", "ZelExitApp", "ExitApp")],
                             [{"type": "ZelExitApp"}]),
            champions_screen("Canvas/Champions"),
        ]),
    ]}


CHAMPIONS = [
    {"ranking": 1, "driver": "Mia", "constructor": "Owls class", "score": 2400, "podium": 5, "country": "fi",
     "icon": "Images/star", "win": ["Space", "Plants"]},
    {"ranking": 2, "driver": "Ben", "constructor": "Foxes class", "score": 2150, "podium": 4, "country": "gb",
     "icon": "Images/star", "win": ["Animals"]},
    {"ranking": 3, "driver": "Lea", "constructor": "Owls class", "score": 1900, "podium": 3, "country": "de",
     "icon": "Images/planet", "win": ["Colours"]},
    {"ranking": 4, "driver": "Tom", "constructor": "Bears class", "score": 1500, "podium": 2, "country": "be",
     "icon": "Images/leaf", "win": []},
]


def champions_screen(path):
    """The ranking of the quiz champions: one row per champion, rebuilt each time the screen opens, with
    the quizzes each has won below the row. The rows' numbers are drawn as one line per row."""
    row = path + "/List/Row"

    def field(name):
        return obj(name, [{"type": "Text", "text": "", "enabled": False}])

    template = obj("Row", [
        {"type": "UIRankingSlot", "m_TextRanking": row + "/Rank", "m_TextDriver": row + "/Driver",
         "m_TextConstructor": row + "/Constructor", "m_TextScore": row + "/Score", "m_TextPodium": row + "/Podium",
         "m_Flag": row + "/Flag", "m_ImageCar": row + "/Picture", "m_WinListRoot": row + "/Wins"},
    ], [
        field("Rank"), field("Driver"), field("Constructor"), field("Score"), field("Podium"),
        line("Line", "{1}. {2}, {3} · {4} points · {5} podiums",
             [row + "/Rank", row + "/Driver", row + "/Constructor", row + "/Score", row + "/Podium"]),
        obj("Flag", [{"type": "Image"}]), picture_name("FlagName", row + "/Flag"),
        obj("Picture", [{"type": "Image"}]),
        obj("Wins", children=[localized("Label", "Ranking/Won", "Won:", 18)]),
    ])
    win = obj("Win", [{"type": "Text", "text": "", "fontSize": 18}, {"type": "UIRankingWinSlot", "m_Text": path + "/Win"}])
    return obj("Champions", [
        {"type": "UIRanking", "m_ListRoot": path + "/List", "m_SlotTemplate": row, "m_WinSlotTemplate": path + "/Win",
         "m_RankingData": {"m_Items": CHAMPIONS},
         "m_Country": ["Images/Flags/gb", "Images/Flags/de", "Images/Flags/fi", "Images/Flags/be"]},
        # Sharing the ranking by mail is a desktop-only feature; the holder keeps its place on the screen.
        {"type": "ZelShareByMail"},
    ], [
        localized("Heading", "Quiz/ChampionsTitle", "Quiz champions", 32),
        obj("List", children=[template]),
        win,
        localized_button("CloseButton", "Quiz/Close", "Close", [show(path, False)]),
    ], active=False)


def question_game():
    loader = obj("QuestionLoader", [{"type": "ZelDynamicXML", "addressType": "Online",
                                     "xmlFile": "trivia_{language}.xml", "xmlLoadTimeout": 1,
                                     "xmlLoadErrorCanvas": "Canvas/LoadError"}])
    return game_layout("Quiz", {"questions": FALLBACK_QUESTIONS, "questionLimit": 8, "questionsPerGroup": 2},
                       extra_roots=[loader], progress=True)


PICTURE_QUESTIONS = [
    authored("Which fruit is in the picture?", ["Apple", "Banana", "Pear", "Lemon"], 0, "Apples grow on trees.", 100,
             15, "apple"),
    authored("What does the picture show?", ["A moon", "A planet", "A cloud", "A ball"], 1, "", 200, 15, "planet"),
    authored("Which shape is in the picture?", ["Circle", "Square", "Star", "Heart"], 2, "Stars have points.", 300,
             15, "star"),
    authored("What is in the picture?", ["A flower", "A stone", "A leaf", "A shell"], 2, "", 400, 15, "leaf"),
]


def as_custom(scene):
    """The screen's controller is the one with authored question assets: every binding follows it."""
    def walk(node):
        if isinstance(node, dict):
            if node.get("component") == "ZelGameController":
                node["component"] = "ZelGameControllerCustom"
            if node.get("type") == "ZelGameController":
                node["type"] = "ZelGameControllerCustom"
            for v in node.values():
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)
    walk(scene)
    return scene


def picture_game():
    # The first question's own text is a placeholder: the custom controller takes the first asset's.
    questions = json.loads(json.dumps(PICTURE_QUESTIONS))
    questions[0]["question"] = ""
    return as_custom(game_layout("Picture quiz", {
        "questions": questions, "cq": PICTURE_QUESTIONS, "randomizeQuestions": False, "dontRepeatQuestions": False,
        "questionsPerGroup": 1}, title_term="Quiz/PictureQuiz"))


def arithmetic_game():
    return game_layout("Arithmetic", {
        "dontRepeatQuestions": False, "randomizeQuestions": False, "questionsPerGroup": 2, "lives": 3,
    })


def with_math(scene):
    controller = scene["objects"][0]
    controller["components"].append({
        "type": "CategoryMath", "categoryName": "Arithmetic", "quizChanged": True, "totalLevels": 5,
        "questionsPerLevel": 4, "numbersRange": 6, "numbersRangeIncrease": 4, "bonusPerQuestion": 100,
        "bonusIncrease": 100, "timePerQuestion": 12, "timeIncrease": 2, "useAdditionAtLevel": 1,
        "useSubtractionAtLevel": 5, "useMultiplicationAtLevel": 9, "useDivisionAtLevel": 13})
    return scene


def category(name, colour, icon, questions=None, xml_file=None):
    components = [{"type": "Category", "categoryName": name, "nameTerm": CATEGORY_TERMS[name], "categoryColor": colour,
                   "categoryIcon": "Images/" + icon, "questions": questions or []}]
    if xml_file:
        components.append({"type": "ZelDynamicXML", "addressType": "Online", "xmlFile": xml_file, "xmlLoadTimeout": 1,
                           "xmlLoadErrorCanvas": "Canvas/LoadError"})
    return obj(name, components)


ANIMALS = [
    authored("Which animal has a trunk?", ["Elephant", "Horse", "Frog", "Owl"], 0, "Elephants use trunks to drink.", 100, 15),
    authored("Which animal can fly?", ["Fish", "Bird", "Snail", "Worm"], 1, "Birds fly with feathered wings.", 200, 15),
    authored("Which animal lives in the sea?", ["Camel", "Dolphin", "Lion", "Bear"], 1, "Dolphins breathe air at the surface.", 300, 15),
]
SPACE = [
    authored("What is the Sun?", ["A star", "A planet", "A moon", "A comet"], 0, "The Sun is our nearest star.", 100, 15, "star"),
    authored("Which planet is red?", ["Mars", "Neptune", "Earth", "Saturn"], 0, "Mars is covered in red dust.", 200, 15, "planet"),
    authored("What do astronauts wear outside?", ["A spacesuit", "A raincoat", "Pyjamas", "Nothing"], 0, "", 300, 15),
]
PLANTS = [
    authored("What do plants need to grow?", ["Light and water", "Sand only", "Darkness", "Ice"], 0, "Plants make food from light.", 100, 15, "leaf"),
    authored("Which part of a plant is under the ground?", ["Flower", "Leaf", "Root", "Fruit"], 2, "Roots drink water.", 200, 15),
    authored("Which of these is a tree?", ["Oak", "Rose", "Grass", "Moss"], 0, "", 300, 15),
]
COLOURS = [
    authored("Which colour is a ripe banana?", ["Yellow", "Blue", "Black", "Pink"], 0, "", 100, 15),
    authored("Red and blue make…", ["Purple", "Green", "Orange", "White"], 0, "Mixing paints makes new colours.", 200, 15),
    authored("What colour is grass?", ["Green", "Red", "Grey", "Gold"], 0, "", 300, 15),
]


def category_grid_game():
    holder = obj("Categories", active=False, children=[
        category("Animals", [0.9, 0.6, 0.2, 1], "apple", ANIMALS),
        category("Space", [0.2, 0.3, 0.8, 1], "planet", SPACE),
        category("Dinosaurs", [0.3, 0.6, 0.3, 1], "leaf", xml_file="dinosaurs_{language}.xml"),
        category("Plants", [0.4, 0.8, 0.4, 1], "leaf", PLANTS),
    ])
    template = button("Category", "", [], children=[obj("Icon", [{"type": "Image"}])])
    grid = obj("CategoryGrid", [
        {"type": "GridLayoutGroup", "constraintCount": 3, "cellSize": [260, 120], "spacing": [10, 10]},
        {"type": "UIRect", "size": [800, 120]},
        {"type": "ZelDynamicGrid"},
        {"type": "ZelCategoryGrid", "startingCategories": 2, "lockedTerm": "Quiz/LockedCategory",
         "categories": ["Categories/Animals", "Categories/Space", "Categories/Dinosaurs", "Categories/Plants"]},
    ], [text("Heading", "Pick a category. Win one to open the next.", 28), template])
    back = [button("CategoriesButton", "Back to the categories", [call("Restart")]),
            button("MenuButton", "Quiz menu", [call("MainMenu")])]
    return game_layout("Categories", {"startCanvas": "CategoryGrid", "dontRepeatQuestions": False,
                                      "questionsPerGroup": 1},
                       extra_roots=[holder, grid], start_screen=False, victory_buttons=back)


def category_wheel_game():
    holder = obj("Categories", active=False, children=[
        category("Animals", [0.9, 0.6, 0.2, 1], "apple", ANIMALS),
        category("Space", [0.2, 0.3, 0.8, 1], "planet", SPACE),
        category("Plants", [0.4, 0.8, 0.4, 1], "leaf", PLANTS),
        category("Colours", [0.8, 0.2, 0.6, 1], "star", COLOURS),
    ])
    slice_template = obj("Category", children=[
        obj("Slice", [{"type": "Image"}]), text("Text", ""), obj("Icon", [{"type": "Image"}], position=[0, 120, 0])])
    wheel = obj("CategoryWheel", [
        {"type": "Animation", "clipName": "WheelSpin", "clipLength": 1, "playAutomatically": False},
        {"type": "ZelCategorySelector", "categoriesToVictory": 3, "victoryCanvas": "Canvas/SeriesVictory",
         "soundVictory": "Sounds/chime",
         "categories": ["Categories/Animals", "Categories/Space", "Categories/Plants", "Categories/Colours"]},
    ], [
        text("Heading", "The wheel picks the next category. Three categories make a series.", 26),
        obj("Pointer", [{"type": "Text", "text": "", "fontSize": 24},
                        {"type": "ZelWheelPointer", "selector": "CategoryWheel", "term": "Quiz/PointerPointsAt"}]),
        obj("WheelHolder", children=[obj("Wheel", children=[slice_template])]),
        button("PlayButton", "Play the next category", [bind("CategoryWheel", "ZelCategorySelector", "StartGame"),
                                                       show("CategoryWheel", False)]),
    ])
    rows = result_rows("Canvas/SeriesVictory/ScoreTexts/Players")
    series_won = obj("SeriesVictory", active=False, children=[
        text("Heading", "Series complete!", 34),
        obj("ScoreTexts", children=[text("TextScore", "Score:"), text("TextHighScore", "High score:"),
                                    obj("Players", children=rows)]),
        text("TextResult", "", 28),
        button("AgainButton", "Play another series", [call("Restart")]),
        button("MenuButton", "Quiz menu", [call("MainMenu")]),
    ])
    next_buttons = [button("NextButton", "Back to the wheel", [show("Canvas/Victory", False), show("CategoryWheel", True)]),
                    button("MenuButton", "Quiz menu", [call("MainMenu")])]
    return game_layout("Category wheel", {"startCanvas": "CategoryWheel", "dontRepeatQuestions": False,
                                          "questionsPerGroup": 1},
                       extra_roots=[holder, wheel], start_screen=False, victory_buttons=next_buttons,
                       extra_screens=[series_won])


def write(name, scene):
    with open(os.path.join(SCENES, name + ".scene.json"), "w", encoding="utf-8") as f:
        json.dump(scene, f, indent=2, ensure_ascii=False)
        f.write("\n")


write("CS_StartMenu", start_menu())
write("CS_Game", question_game())
write("CS_Arithmetic", with_math(arithmetic_game()))
write("CS_Categories", category_grid_game())
write("CS_CategoryWheel", category_wheel_game())
write("CS_Pictures", picture_game())
