#pragma once

#include <QWidget>

class AppState;
class ModelContext;
class QLineEdit;
class StyledLabel;

// The strip above the project board and the project list in which the window's
// bench query is typed. It shows how many projects match and closes the
// search; the board and the list themselves show the results. It takes the
// keyboard focus when it comes into view and whenever the window asks for the
// search again ("Find").
class BenchSearchBar : public QWidget {
    Q_OBJECT

public:
    BenchSearchBar(AppState& state, ModelContext& context, QWidget* parent = nullptr);

    // Sets the window's query to none, which closes the search.
    void close();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void present();
    void restyle();

    AppState& m_state;
    ModelContext& m_context;
    QLineEdit* m_field = nullptr;
    StyledLabel* m_count = nullptr;
};
