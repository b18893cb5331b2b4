#!/usr/bin/env python3
"""Writes the demo question files (English and Japanese) in the question-file layout of docs/formats.md.

The store serves this folder as "quiz/": a scene names a file ("trivia_{language}.xml") and the game
fetches it from there, keeping a copy for games without a connection.
"""
import os
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))

# (question, picture, [answers], index of the right one, follow-up, bonus, seconds)
TRIVIA = {
    "English": [
        ("Which fruit is round and red?", "apple", ["Apple", "Banana", "Pear", "Lemon"], 0, "Apples grow on trees.", 100, 15),
        ("How many legs does a spider have?", None, ["Six", "Eight", "Ten", "Four"], 1, "All spiders have eight legs.", 100, 15),
        ("What colour is a clear daytime sky?", None, ["Green", "Blue", "Red", "Purple"], 1, None, 100, 15),
        ("Which animal says \"moo\"?", None, ["Dog", "Cat", "Cow", "Duck"], 2, "Cows moo to call their calves.", 100, 15),
        ("Which planet do we live on?", "planet", ["Mars", "Venus", "Earth", "Jupiter"], 2, "Earth is the third planet from the Sun.", 200, 12),
        ("What do bees make?", None, ["Milk", "Honey", "Silk", "Bread"], 1, "Bees make honey from flower nectar.", 200, 12),
        ("Which shape has three sides?", None, ["Square", "Circle", "Triangle", "Star"], 2, None, 200, 12),
        ("What shines in the sky at night & has phases?", "star", ["The Moon", "The Sun", "A cloud", "A rainbow"], 0,
         "The Moon reflects the light of the Sun.", 200, 12),
        ("Which of these is the largest animal?", None, ["Elephant", "Blue whale", "Giraffe", "Shark"], 1,
         "The blue whale is the largest animal that ever lived.", 300, 10),
        ("What gas do plants give off?", "leaf", ["Oxygen", "Smoke", "Helium", "Steam"], 0,
         "Plants make oxygen from sunlight, water and air.", 300, 10),
        ("How many days are in a week?", None, ["Five", "Six", "Seven", "Eight"], 2, None, 300, 10),
        ("Which season comes after winter?", None, ["Autumn", "Summer", "Spring", "Winter again"], 2,
         "Spring brings flowers and warmer days.", 300, 10),
    ],
    "Japanese": [
        ("丸くて赤い果物はどれ？", "apple", ["りんご", "バナナ", "なし", "レモン"], 0, "りんごは木になります。", 100, 15),
        ("クモの足は何本？", None, ["6本", "8本", "10本", "4本"], 1, "クモの足はみんな8本です。", 100, 15),
        ("晴れた昼の空は何色？", None, ["みどり", "あお", "あか", "むらさき"], 1, None, 100, 15),
        ("「モー」と鳴く動物は？", None, ["いぬ", "ねこ", "うし", "あひる"], 2, "うしは子どもを呼ぶときに鳴きます。", 100, 15),
        ("わたしたちが住んでいる惑星は？", "planet", ["火星", "金星", "地球", "木星"], 2, "地球は太陽から3番目の惑星です。", 200, 12),
        ("ミツバチが作るものは？", None, ["ミルク", "はちみつ", "きぬ", "パン"], 1, "ミツバチは花のみつからはちみつを作ります。", 200, 12),
        ("辺が3つある形は？", None, ["四角", "丸", "三角", "星"], 2, None, 200, 12),
        ("夜空に光り、満ち欠けするものは？", "star", ["月", "太陽", "雲", "にじ"], 0, "月は太陽の光をはね返しています。", 200, 12),
        ("いちばん大きな動物は？", None, ["ゾウ", "シロナガスクジラ", "キリン", "サメ"], 1, "シロナガスクジラは史上最大の動物です。", 300, 10),
        ("植物が出す気体は？", "leaf", ["酸素", "けむり", "ヘリウム", "湯気"], 0, "植物は光と水と空気から酸素を作ります。", 300, 10),
        ("1週間は何日？", None, ["5日", "6日", "7日", "8日"], 2, None, 300, 10),
        ("冬の次の季節は？", None, ["秋", "夏", "春", "また冬"], 2, "春には花がさき、あたたかくなります。", 300, 10),
    ],
}

DINOSAURS = {
    "English": [
        ("Which dinosaur had three horns?", None, ["Triceratops", "Stegosaurus", "Raptor", "Diplodocus"], 0, "Tri means three.", 100, 15),
        ("Did dinosaurs lay eggs?", None, ["Yes", "No"], 0, "Fossil nests show dinosaurs laid eggs.", 100, 15),
        ("Which dinosaur had plates on its back?", None, ["T. rex", "Stegosaurus", "Triceratops", "Brachiosaurus"], 1, None, 200, 12),
        ("What do we call people who study fossils?", None, ["Astronauts", "Palaeontologists", "Chefs", "Pilots"], 1,
         "Palaeontologists dig up and study fossils.", 200, 12),
    ],
    "Japanese": [
        ("角が3本ある恐竜は？", None, ["トリケラトプス", "ステゴサウルス", "ラプトル", "ディプロドクス"], 0, "トリは「3」という意味です。", 100, 15),
        ("恐竜は卵を産んだ？", None, ["はい", "いいえ"], 0, "巣の化石が見つかっています。", 100, 15),
        ("背中に板がある恐竜は？", None, ["ティラノサウルス", "ステゴサウルス", "トリケラトプス", "ブラキオサウルス"], 1, None, 200, 12),
        ("化石を研究する人を何と呼ぶ？", None, ["宇宙飛行士", "古生物学者", "料理人", "パイロット"], 1, "古生物学者は化石をほり出して調べます。", 200, 12),
    ],
}


def write(name, questions):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<data-set xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">']
    for text, picture, answers, right, followup, bonus, seconds in questions:
        lines.append("  <record>")
        lines.append(f"    <Question>{escape(text)}</Question>")
        if picture:
            lines.append(f"    <Image>{picture}</Image>")
        lines.append("    <Answers>")
        for k, answer in enumerate(answers, 1):
            correct = "true" if k - 1 == right else "false"
            lines.append(f'      <Answer{k} correct="{correct}">{escape(answer)}</Answer{k}>')
        lines.append("    </Answers>")
        if followup:
            lines.append(f"    <Followup>{escape(followup)}</Followup>")
        lines.append(f"    <Bonus>{bonus}</Bonus>")
        lines.append(f"    <Time>{seconds}</Time>")
        lines.append("  </record>")
    lines.append("</data-set>")
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


for language, questions in TRIVIA.items():
    write(f"trivia_{language}.xml", questions)
for language, questions in DINOSAURS.items():
    write(f"dinosaurs_{language}.xml", questions)
