// Level 8, chapter 2: the jet-pack run through the pipe.
//
// The one real-time level. After the first key the player moves one column
// to the right every frame and only steers: W held rises two rows, anything
// else falls one. Any wall ends the run; the two gates ask arithmetic
// questions answered by flying through their upper or lower half. Every
// successful run pays 15 coins; the level never counts as passed and writes
// no save code.
#include <string>

#include "game/levels/level.h"
#include "game/levels/levels.h"
#include "game/state/player.h"

namespace bgz {

namespace {

constexpr int pipe_rows = 15;
constexpr int pipe_cols = 295;
constexpr int last_column = 249;  // the run ends once the column passes it
constexpr int window_left = 2;  // drawn columns left of the player
constexpr int window_right = 17;  // drawn columns right of the player

constexpr int rise = -2;
constexpr int gravity = 1;
constexpr int fall_limit = 1;

constexpr int wall = 1;
constexpr int gate_lower = 8;
constexpr int gate_upper = 9;

const Tiles tiles{
    {wall, "墙", col::light_green},
    {gate_upper, "上", col::light_blue},
    {gate_lower, "下", col::light_red},
};

// A block of wall: columns first..last, rows top..bottom.
struct Block {
    int first, last, top, bottom;
};

const Block obstacles[] = {
    {88, 89, 1, 4},   {88, 89, 11, 13},   {94, 95, 8, 10},  {99, 101, 1, 3},    {124, 125, 11, 13},
    {126, 126, 1, 3}, {126, 126, 11, 13}, {127, 128, 1, 3}, {133, 133, 13, 13}, {134, 134, 11, 13},
    {135, 135, 1, 2}, {135, 135, 13, 13}, {136, 137, 1, 3}, {138, 138, 1, 2},
};

const int gate_columns[] = {175, 206};

void fill(Grid& g, const Block& b, int code) {
    for (int c = b.first; c <= b.last; ++c)
        for (int r = b.top; r <= b.bottom; ++r) g.set(r, c, code);
}

Grid build_pipe() {
    Grid g(pipe_rows, pipe_cols);
    fill(g, {0, pipe_cols - 1, 0, 0}, wall);
    fill(g, {0, pipe_cols - 1, pipe_rows - 1, pipe_rows - 1}, wall);
    fill(g, {0, 0, 0, pipe_rows - 1}, wall);
    for (const Block& b : obstacles) fill(g, b, wall);
    for (int c : gate_columns) {
        fill(g, {c, c, 1, 7}, gate_upper);
        fill(g, {c, c, 8, 13}, gate_lower);
    }
    return g;
}

// The hint stages: each is reached once the mileage exceeds its mark.
struct Stage {
    int after;
    const char* text;
    int colour;
};

const Stage stages[] = {
    {-1, N_("按W上升 碰到墙壁就会G"), col::light_magenta},
    {49, N_("太棒了,看来你已经熟悉了基本操作!"), col::yellow},
    {69, N_("既然这样,就给你上点小难度吧!"), col::light_blue},
    {139, N_("这都能过去!!! 厉害啊!!!"), col::light_magenta},
    {149, N_("为了防止你玩游戏大脑爆炸,给你来一些计算题吧!"), col::yellow},
    {159, N_("32+57=?  上:89  下:90"), col::light_blue},
    {179, N_("58/29=? 上:2  下:2.2"), col::light_blue},
};
constexpr int first_question = 6;  // gate 1: the lower half is wrong
constexpr int second_question = 7;  // gate 2: the upper half is wrong

const char* stage_text(int stage) {
    if (stage == second_question && c[1] == 3) return N_("10%+58/29+0.3=?  上:2.3  下:2.4");
    return stages[stage - 1].text;
}

// Each mark passed overrides the one before.
int stage_for(int mileage) {
    int stage = 1;
    for (int s = 1; s <= 7; ++s)
        if (mileage > stages[s - 1].after) stage = s;
    return stage;
}

void draw_window(Console& h, const Grid& g, int row, int column) {
    for (int r = 0; r < pipe_rows; ++r) {
        for (int c = column - window_left; c <= column + window_right; ++c) {
            if (r == row && c == column)
                draw_player(h);
            else if (r == row && c == column - 1)
                put(h, col::light_blue, "喷");
            else
                draw_tile(h, tiles, g.get(r, c));
        }
        h.write("\n");
    }
}

enum class Outcome { success, crash, wrong_answer };

}  // namespace

void case8(Console& h) {
    cls(h);
    // Told on every entry, with no prompt: the first frame's wait stands in
    // for it.
    print(tr("你来到了一个管道中,你试图向四周探索,却发现自己根本无法移动 地上有一个喷气背包,"
             "你试图背上它,结果真的起飞了 你决定继续向前探索... "
             "注意:由于喷气背包的加速度太大,起飞后你只要碰到墙就会被撞飞,按W上升"),
          h);

    const Grid pipe = build_pipe();
    int row = 6;
    int column = 2;
    int stage = 1;
    bool started = false;
    Outcome outcome = Outcome::success;

    for (;;) {
        cls(h);
        line(h, stages[stage - 1].colour, tr(stage_text(stage)));
        int mileage = column - 2;
        line(h, col::light_blue, trf("累计里程:%d", mileage));
        stage = stage_for(mileage);
        if (column > last_column) break;

        draw_window(h, pipe, row, column);
        if (!started) {
            pause(h);
            started = true;
        }

        // A rise from row 1 leaves the pipe; a row outside it reads as wall,
        // so the player crashes into the top as into any other wall.
        int code = pipe.get(row, column, wall);
        if (code == wall) {
            outcome = Outcome::crash;
            break;
        }
        if ((code == gate_lower && stage == first_question) || (code == gate_upper && stage == second_question)) {
            outcome = Outcome::wrong_answer;
            break;
        }

        int step = 0;
        if (h.held('W')) {
            step = rise;
        } else {
            step += gravity;
            if (step > fall_limit) step = fall_limit;
        }
        row += step;
        column += 1;
        wait(h, 0.05);
    }

    switch (outcome) {
    case Outcome::crash:
        failure(h, N_("你一头撞在了墙壁上,喷气背包轰隆一声爆炸 "
                      "你被强大的冲击波炸上了天,甚至把游戏地图都撞出了一个大洞... 过关失败"));
        return;
    case Outcome::wrong_answer:
        failure(h, N_("你对自己的计算能力很有信心 你自信地选择了自己认为正确的计算结果,却惨遭失败 "
                      "评价:建议买一本口算大通关进行练习 过关失败"));
        return;
    case Outcome::success:
        cls(h);
        print(tr("你终于看到了管道的尽头 你放下了喷气背包,向着管道尽头的一扇门走去 "
                 "你瞬间被一股强大的吸力吸了进去..."),
              h);
        put(h, col::yellow, tr("\n恭喜通关v1.1-pre2的全部内容!\n该关卡的第三部分正在制作中,敬请期待!\n"));
        colorclear(h);
        get_coin(h, 15);
        pause(h);
        return;
    }
}

}  // namespace bgz
