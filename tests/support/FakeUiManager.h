// A user-interface manager for host tests: it keeps what it is told (window ids and values,
// window commands, window messages) and answers window messages with a settable value
// (0: consumed; -1, the default, lets the host route them on).
#ifndef CLIENT_TESTS_SUPPORT_FAKEUIMANAGER_H
#define CLIENT_TESTS_SUPPORT_FAKEUIMANAGER_H

#include "IUIManager.h"

#include <string>
#include <vector>

namespace testsupport {

class FakeUiManager : public IUIManager {
public:
    // Slots 0 and 4 as "0 <id>" and "4 <id> <value>", in call order.
    std::vector<std::string> calls;
    // Slot 12: {id, kind, value, extra} each.
    std::vector<std::vector<intptr_t>> commands;
    // Slot 13: the messages, and what it answers.
    std::vector<UINT> messages;
    int messageAnswer = -1;

    int OnWindow(int id) override {
        calls.push_back("0 " + std::to_string(id));
        return 0;
    }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    int SetWindowValue(int id, int value) override {
        calls.push_back("4 " + std::to_string(id) + " " + std::to_string(value));
        return 0;
    }
    int Reserved5() override { return 0; }
    int Reserved6() override { return 0; }
    int Reserved7() override { return 0; }
    int Reserved8() override { return 0; }
    int Reserved9() override { return 0; }
    int Reserved10() override { return 0; }
    int Reserved11() override { return 0; }
    int SendWindowCommand(int id, int kind, intptr_t value, intptr_t extra) override {
        commands.push_back({id, kind, value, extra});
        return 0;
    }
    int OnWindowMessage(UINT message, WPARAM, LPARAM) override {
        messages.push_back(message);
        return messageAnswer;
    }
};

}  // namespace testsupport

#endif
