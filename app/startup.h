#pragma once

// What the application sets up once, before the window exists: the title,
// the font the window asks for, and the session-bus connection.
void setUpApplication();

class QWidget;

// Shows the main window; its title stays empty, so the desktop shows the application title.
void showMainWindow(QWidget &window);
