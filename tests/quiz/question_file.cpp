// Question files: the exact text SaveXml writes, reading it back, what the reader takes from each
// element, and files it refuses without touching the questions already there.
#include "quiz/trivia/Category.h"
#include "quiz/trivia/QuestionFile.h"
#include "quiz/trivia/ZelGameControllerBase.h"
#include "tests/quiz/QuizFixture.h"

namespace quiztest {
namespace {

using namespace Zelvora;

// The text is compared character for character, so indentation and the final line break count too.
// It shows which parts are optional: Image and Sound are left out when unset, while Question,
// Answers, Followup, Bonus and Time are written even when they are empty or zero. Built-in media
// appear by name and others by address. Numbers carry no needless digits, so 100 stays "100".
const char* const kGolden = R"(<?xml version="1.0" encoding="UTF-8"?>
<data-set xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <record>
    <Question>Which is red &amp; round?</Question>
    <Image>http://x/apple.png</Image>
    <Sound>ding</Sound>
    <Answers>
      <Answer1 image="apple" correct="true">Apple</Answer1>
      <Answer2 sound="http://x/low.wav" correct="false">Sky &lt;blue&gt;</Answer2>
      <Answer3 image="http://x/&lt;3&gt;.png" correct="false"></Answer3>
    </Answers>
    <Followup image="https://x/leaf.png?a=1&amp;b=&quot;2&quot;"></Followup>
    <Bonus>100</Bonus>
    <Time>12.5</Time>
  </record>
  <record>
    <Question></Question>
    <Answers>
    </Answers>
    <Followup sound="chime">Well done</Followup>
    <Bonus>2.5</Bonus>
    <Time>0</Time>
  </record>
</data-set>
)";

// The questions behind kGolden, and the two must be changed together. Between them they cover
// media by address and by built-in name, characters that need escaping, an answer without text,
// and a second question with neither a question text nor answers.
std::vector<Question> GoldenQuestions() {
    Question q1;
    q1.question = "Which is red & round?";
    q1.imageURL = "http://x/apple.png";
    q1.sound = BuiltInClip("ding");
    Answer a1;
    a1.answer = "Apple";
    a1.image = BuiltInPicture("apple");
    a1.isCorrect = true;
    Answer a2;
    a2.answer = "Sky <blue>";
    a2.soundURL = "http://x/low.wav";
    Answer a3;
    a3.imageURL = "http://x/<3>.png";
    q1.answers = {a1, a2, a3};
    q1.followupImageURL = "https://x/leaf.png?a=1&b=\"2\"";
    q1.bonus = 100;
    q1.time = 12.5f;
    Question q2;
    q2.followup = "Well done";
    q2.followupSound = BuiltInClip("chime");
    q2.bonus = 2.5f;
    return {q1, q2};
}

// Reads a text that is expected to be valid and shows the reader's error if it is not. EXPECT is
// used because ASSERT cannot stand in a function that returns a value. After a failure the caller
// therefore still gets a result, possibly an empty one, which is why many tests take the record
// with at(0).
QuestionFileRead Read(const std::string& xml, int buttons = -1) {
    QuestionFileRead read;
    std::string error;
    EXPECT_TRUE(ReadQuestionFile(xml, buttons, read, error)) << error;
    return read;
}

std::string Record(const std::string& inner) {
    return "<data-set><record>" + inner + "</record></data-set>";
}

// A record the game can play: a right answer and time to give it.
std::string Playable(const std::string& question) {
    return "<record><Question>" + question +
           "</Question><Answers><Answer1 correct=\"true\">a</Answer1></Answers><Time>9</Time></record>";
}

TEST_F(QuizTest, SaveXmlWritesTheGoldenTextAndReadsItBackUnchanged) {
    auto questions = GoldenQuestions();
    // The built-in media are loaded from the assets. Were one missing, its attribute or element
    // would be absent and the long comparison below would fail without saying why.
    ASSERT_TRUE(questions[0].sound && questions[0].answers[0].image && questions[1].followupSound)
        << "the built-in quiz media are missing from assets/resources";
    EXPECT_EQ(WriteQuestionFile(questions, QuestionFileStyle::Controller), kGolden);

    auto read = Read(kGolden);
    ASSERT_EQ(read.questions.size(), 2u);
    const Question& q1 = read.questions[0];
    EXPECT_EQ(q1.question, "Which is red & round?");
    EXPECT_EQ(q1.imageURL, "http://x/apple.png");
    // A picture or sound is held either as a loaded resource or as an address. An address fills
    // only the URL field, and a built-in name fills only the other one.
    EXPECT_FALSE(q1.image);
    EXPECT_TRUE(q1.sound);
    EXPECT_FALSE(q1.soundURL);
    ASSERT_EQ(q1.answers.size(), 3u);
    EXPECT_TRUE(q1.answers[0].isCorrect);
    EXPECT_TRUE(q1.answers[0].image);
    EXPECT_EQ(q1.answers[1].answer, "Sky <blue>");
    EXPECT_EQ(q1.answers[2].imageURL, "http://x/<3>.png");
    // No <Followup> text was written for an absent one, and the element reads back as an empty text.
    EXPECT_EQ(q1.followup, "");
    EXPECT_EQ(q1.followupImageURL, "https://x/leaf.png?a=1&b=\"2\"");
    EXPECT_FLOAT_EQ(q1.time, 12.5f);
    EXPECT_FLOAT_EQ(read.questions[1].bonus, 2.5f);
    // Writing the questions that were read must give the same text again. This also covers the
    // fields that are not checked one by one above.
    EXPECT_EQ(WriteQuestionFile(read.questions, QuestionFileStyle::Controller), kGolden);
}

TEST_F(QuizTest, CategorySaveXmlWritesOnlyTheQuestionPictureByAddress) {
    std::string expected = kGolden;
    // Changes the first match only and fails if there is none, so an edit to kGolden that these
    // replacements no longer fit is noticed here and not as a puzzling difference later.
    auto replace = [&](const std::string& from, const std::string& to) {
        auto at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("<Answer2 sound=\"http://x/low.wav\" correct", "<Answer2 correct");
    replace("<Answer3 image=\"http://x/&lt;3&gt;.png\" correct", "<Answer3 correct");
    replace("<Followup image=\"https://x/leaf.png?a=1&amp;b=&quot;2&quot;\">", "<Followup>");
    // In the category style the addresses of answer media and of the follow-up picture are
    // dropped. The built-in names, such as "apple" and "ding", are still written, as is the
    // address of the question's own picture.
    EXPECT_EQ(WriteQuestionFile(GoldenQuestions(), QuestionFileStyle::Category), expected);
}

TEST_F(QuizTest, ReaderTakesEachElementAsWritten) {
    // Records anywhere in the document, in document order; element names are matched exactly.
    auto read = Read(R"(<data-set><group><record><Question>A</Question></record></group>
        <record><question>ignored</question><Question>B</Question><Question>C</Question></record></data-set>)");
    ASSERT_EQ(read.questions.size(), 2u);
    EXPECT_EQ(read.questions[0].question, "A");
    EXPECT_EQ(read.questions[1].question, "C");
    // Without a Followup element the text is unset. That is not the same as the empty text which
    // an empty element gives in the golden test.
    EXPECT_FALSE(read.questions[0].followup);
    EXPECT_FALSE(read.questions[0].imageURL);

    // The reader itself accepts a file without records. Refusing such a file is left to LoadXml(),
    // as a later test shows.
    EXPECT_TRUE(Read("<data-set/>").questions.empty());

    // Blanks, tabs and line breaks around a number are ignored, and the reader passes a negative
    // value on as it is.
    auto numbers = Read(Record("<Bonus> -12 </Bonus><Time>\n2.5\t</Time>")).questions.at(0);
    EXPECT_FLOAT_EQ(numbers.bonus, -12);
    EXPECT_FLOAT_EQ(numbers.time, 2.5f);

    // A comment between two answers is an answer entry of its own, left blank.
    auto answers = Read(Record(R"(<Answers><Answer1 correct=" TRUE ">x</Answer1><!-- note -->
        <Answer2 correct="False" sound="ding">y</Answer2><Other correct="true">z</Other></Answers>)"))
                       .questions.at(0)
                       .answers;
    // The four entries are Answer1, the comment, Answer2 and Other. The white space between the
    // elements adds none. The values of "correct" are read without regard to case or to the blanks
    // around them.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(answers[0].isCorrect);
    EXPECT_FALSE(answers[1].answer);
    EXPECT_FALSE(answers[1].isCorrect);
    EXPECT_EQ(answers[2].answer, "y");
    EXPECT_TRUE(answers[2].sound);
    EXPECT_FALSE(answers[2].soundURL);
    EXPECT_FALSE(answers[3].answer) << "a child not named Answer stays blank";

    // Text of an element is all the text inside it, whatever the markup; text before the first answer is
    // an answer entry of its own, like a comment.
    auto mixed = Read(Record(R"(<Question>Is <b>this</b> fine<![CDATA[ & <ok>]]>?</Question>
        <Answers>stray<Answer1 correct="true">a</Answer1></Answers>)"))
                     .questions.at(0);
    EXPECT_EQ(mixed.question, "Is this fine & <ok>?");
    ASSERT_EQ(mixed.answers.size(), 2u);
    EXPECT_FALSE(mixed.answers[0].answer);
    EXPECT_TRUE(mixed.answers[1].isCorrect);

    // One record for the three outcomes of a media text: "apple" is a built-in picture, a text
    // with "http" anywhere in it is taken as an address, and an unknown name without it leaves
    // both fields unset.
    auto media = Read(Record(R"(<Image>apple</Image><Sound>see http-less</Sound>
        <Followup image="no-such-picture" sound="https://x/s.wav">ok</Followup>)"))
                     .questions.at(0);
    EXPECT_TRUE(media.image);
    EXPECT_FALSE(media.imageURL);
    EXPECT_EQ(media.soundURL, "see http-less") << "any text holding http is an address";
    EXPECT_FALSE(media.followupImage) << "a picture name with no built-in resource is left unset";
    EXPECT_FALSE(media.followupImageURL);
    EXPECT_EQ(media.followupSoundURL, "https://x/s.wav");
}

TEST_F(QuizTest, VideoQuestionsAreWarnedAboutAndLeftOut) {
    // Only the video is dropped. The record is still read, and the one warning quotes its question
    // so that the author of the file can find it.
    auto q = Read(Record("<Video>clip.mp4</Video><Question>Watch</Question>")).questions.at(0);
    EXPECT_EQ(q.question, "Watch");
    auto warnings = Logs(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("not supported on mobile platforms"), std::string::npos);
    EXPECT_NE(warnings[0].message.find("Watch"), std::string::npos);
}

TEST_F(QuizTest, UnreadableFilesLeaveTheQuestionsAsTheyWere) {
    Start();
    auto* holder = e().CreateObject("Holder");
    auto* category = holder->AddComponent<Category>();
    category->categoryName = "Animals";
    // This call puts in the one question that every refused file below must leave alone. The
    // second argument chooses between replacing the questions (false) and adding to them (true).
    ASSERT_TRUE(category->LoadXml("<data-set>" + Playable("Kept") + "</data-set>", false));
    // The text is well-formed, with as many closing as opening tags, so only the limit on depth
    // can refuse it. A reader that called itself once per level could run out of stack here.
    std::string deep = "<data-set><record><Question>";
    for (int i = 0; i < 1000000; ++i) deep += "<b>";
    for (int i = 0; i < 1000000; ++i) deep += "</b>";
    deep += "</Question></record></data-set>";
    // Each entry pairs a file with a part of the message that must be logged for it. Numbers have
    // to be plain decimals, so "1e3" is refused as well as "ten" and the empty text. The cut-off
    // sequence comes after the closing tag, which shows that the bytes of the whole file are
    // checked and not just those inside the records.
    const struct {
        std::string xml;
        const char* why;
    } broken[] = {
        {"<data-set><record><Question>x</Question></data-set>", "not well-formed"},
        {"", "not well-formed"},
        {Record("<Bonus>ten</Bonus>"), "not a decimal number"},
        {Record("<Time>1e3</Time>"), "not a decimal number"},
        {Record("<Bonus></Bonus>"), "not a decimal number"},
        {Record("<Answers><Answer1 correct=\"yes\">a</Answer1></Answers>"), "must be true or false"},
        // Nothing to play: no record at all, or none the game can play.
        {"<data-set/>", "it holds no record"},
        {"<html><body><p>Service unavailable</p></body></html>", "it holds no record"},
        {Record("<Question>No answers</Question><Time>5</Time>"), "none of its records can be played"},
        // Bytes that are not UTF-8: a Latin-1 letter, an overlong slash, a surrogate, a cut-off sequence.
        {"<data-set>" + Playable("caf\xE9") + "</data-set>", "not valid UTF-8 (byte"},
        {"<data-set>" + Playable("\xC0\xAF") + "</data-set>", "not valid UTF-8"},
        {"<data-set>" + Playable("\xED\xA0\x80") + "</data-set>", "not valid UTF-8"},
        {"<data-set>" + Playable("x") + "</data-set>\xE2\x82", "not valid UTF-8"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><data-set>" + Playable("x") + "</data-set>",
         "declares the encoding \"Shift_JIS\""},
        // A million nested elements inside a question: refused, not walked to the bottom.
        {deep, "nested deeper than 256 levels"},
    };
    for (const auto& c : broken) {
        // Only the first 80 characters go into the trace, since the deeply nested file is millions
        // of characters long.
        SCOPED_TRACE(c.xml.substr(0, 80));
        auto errorsBefore = Logs(engine::LogLevel::Error).size();
        EXPECT_FALSE(category->LoadXml(c.xml, false));
        EXPECT_FALSE(category->LoadXml(c.xml, true));
        ASSERT_EQ(category->questions.size(), 1u);
        EXPECT_EQ(category->questions[0].question, "Kept");
        // Both calls, the replacing one and the adding one, must log exactly one error each, hence
        // the 2. The count is taken anew for each file because the log keeps growing over the
        // loop.
        EXPECT_EQ(Logs(engine::LogLevel::Error).size(), errorsBefore + 2);
        EXPECT_TRUE(Logged(c.why));
    }
}

TEST_F(QuizTest, RecordsTheGameCannotPlayAreLeftOutOneLineEach) {
    Start();
    auto* category = e().CreateObject("Holder")->AddComponent<Category>();
    category->categoryName = "Mixed";
    const std::string right = "<Answers><Answer1 correct=\"true\">a</Answer1></Answers>";
    // Six records, of which the first and the last can be played. The four between them fail for a
    // missing time, a negative time, no right answer and no answers, in that order.
    const std::string file = "<data-set>" + Playable("Good") + "<record><Question>No time</Question>" +
                             right + "</record>" + "<record><Question>Negative</Question>" + right +
                             "<Time>-3</Time></record>" +
                             "<record><Question>None right</Question><Answers><Answer1>a</Answer1></Answers>"
                             "<Time>5</Time></record>" +
                             "<record><Question>No answers</Question><Time>5</Time></record>" +
                             Playable("Also good") + "</data-set>";
    ASSERT_TRUE(category->LoadXml(file, false));
    ASSERT_EQ(category->questions.size(), 2u);
    EXPECT_EQ(category->questions[1].question, "Also good");
    const auto warnings = Logs(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 4u);
    // The numbers count the records of the file from 1 and include those that are left out, so
    // they can be found in the file as it was written. One shared message covers a time that is
    // missing, zero or negative.
    const char* expected[] = {"record 2 (\"No time\") is left out: its Time is missing",
                              "record 3 (\"Negative\") is left out: its Time is missing, zero or negative",
                              "record 4 (\"None right\") is left out: none of its answers is correct",
                              "record 5 (\"No answers\") is left out: it has no answers"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NE(warnings[i].message.find(expected[i]), std::string::npos) << warnings[i].message;

    // With a whole-game timer a question needs no time of its own.
    auto* controller = e().CreateObject("GameController")->AddComponent<ZelGameController>();
    // This has to be set before loading, because the records are judged while they are being
    // loaded. "No time" and "Negative" now count as playable, so with "Good" and "Also good" there
    // are 4. The two without a right answer are still left out.
    controller->globalTime = 60;
    ASSERT_TRUE(controller->LoadXml(file, false));
    EXPECT_EQ(controller->questions.size(), 4u);
}

TEST_F(QuizTest, TextsReadBackAsWrittenAndOtherEncodingsAreReadAsUtf8) {
    Question q;
    // An XML reader turns a carriage return in plain text into a line feed, and tabs and line
    // breaks in an attribute into spaces. These characters survive the round trip only if the
    // writer puts them down as character references, so each of them appears here both in a text
    // and in an attribute.
    q.question = "line one\r\nline two\rend\tok";
    q.followup = "a\r";
    Answer a;
    a.answer = "\r";
    a.imageURL = "http://x/a\tb\nc\r.png";
    a.isCorrect = true;
    q.answers = {a};
    q.time = 5;
    auto read = Read(WriteQuestionFile({q}, QuestionFileStyle::Controller)).questions.at(0);
    EXPECT_EQ(read.question, q.question);
    EXPECT_EQ(read.followup, q.followup);
    EXPECT_EQ(read.answers.at(0).answer, a.answer);
    EXPECT_EQ(read.answers.at(0).imageURL, a.imageURL);

    // A declared Latin-1 file is converted; a UTF-8 one with a byte-order mark is read as it is.
    auto latin =
        Read("<?xml version='1.0' encoding='ISO-8859-1'?>" + Record("<Question>caf\xE9 \xBF?</Question>"));
    // In Latin-1 the single bytes E9 and BF stand for these two letters. In the result each of
    // them is a UTF-8 sequence of two bytes.
    EXPECT_EQ(latin.questions.at(0).question, "caf\u00E9 \u00BF?");
    auto marked = Read("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" +
                       Record("<Question>\u65E5\u672C</Question>"));
    EXPECT_EQ(marked.questions.at(0).question, "\u65E5\u672C");

    // Markup nested well inside the limit is still read as the text it holds.
    std::string nested = "<Question>";
    // Each level adds one digit, so the text must come to 200 characters if none is lost on the
    // way down. With data-set, record and Question around them the elements are 203 deep, still
    // under the limit of 256.
    for (int i = 0; i < 200; ++i) nested += "<b>" + std::to_string(i % 10);
    for (int i = 0; i < 200; ++i) nested += "</b>";
    nested += "</Question>";
    EXPECT_EQ(Read(Record(nested)).questions.at(0).question->size(), 200u);
}

TEST_F(QuizTest, ControllerLoadXmlAppendsAndWarnsAboutAnswersBeyondTheButtons) {
    Start();
    auto* answers = e().CreateObject("Answers");
    // Creates Answer1 to Answer4 below the Answers object. The second record of the file has five
    // answers, one more than there are objects to show them.
    for (int i = 0; i < 4; ++i) e().CreateObject("Answer" + std::to_string(i + 1), answers);
    auto* controller = e().CreateObject("GameController")->AddComponent<ZelGameController>();
    // Three questions are there before loading, so adding two gives 5 and the new ones start at
    // index 3. Replacing them afterwards leaves just the 2 from the file.
    controller->questions.resize(3);
    controller->questions[0].question = "first";

    const std::string twoRecords = "<data-set>" + Playable("four") +
                                   "<record><Question>five</Question><Answers><Answer1>a</"
                                   "Answer1><Answer2>b</Answer2><Answer3>c</Answer3>"
                                   "<Answer4>d</Answer4><Answer5 "
                                   "correct=\"true\">e</Answer5></Answers><Time>5</Time></record></data-set>";
    ASSERT_TRUE(controller->LoadXml(twoRecords, true));
    ASSERT_EQ(controller->questions.size(), 5u);
    EXPECT_EQ(controller->questions[0].question, "first");
    EXPECT_EQ(controller->questions[3].question, "four");
    // The fifth answer is kept in spite of the warning. It is also the right one, so cutting the
    // list to four would leave the question without a correct answer.
    EXPECT_EQ(controller->questions[4].answers.size(), 5u);
    EXPECT_TRUE(Logged("Increase the number of Answer Objects to 5 to accomodate the extra answers."));

    ASSERT_TRUE(controller->LoadXml(twoRecords, false));
    EXPECT_EQ(controller->questions.size(), 2u);
}

}  // namespace
}  // namespace quiztest
