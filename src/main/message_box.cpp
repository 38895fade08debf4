#include "main/message_box.h"

#include "main/threads.h"

void show_message_box(shell::Shell& shell, std::string text) {
    spawn_detached([&shell, text = std::move(text)] { shell.message_box(text); });
}
