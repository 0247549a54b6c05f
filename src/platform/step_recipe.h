#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

// What every recipe of named steps shares, whatever its steps are: whether
// it still goes on. It goes on while its context lives and until `cancel()`.
class RecipeGuard {
public:
    RecipeGuard(const RecipeGuard&) = delete;
    RecipeGuard& operator=(const RecipeGuard&) = delete;

    // Ends the recipe where it stands: no later step runs.
    void cancel() { m_cancelled = Cancelled::yes; }
    bool goesOn() const { return m_context && m_cancelled == Cancelled::no; }

protected:
    explicit RecipeGuard(const QObject* context) : m_context(context) {}
    ~RecipeGuard() = default;

    // The object whose life bounds the work: handed on to whatever a step
    // waits for, so that what waits goes with it.
    const QObject* context() const { return m_context; }

private:
    enum class Cancelled { no, yes };

    QPointer<const QObject> m_context;
    Cancelled m_cancelled = Cancelled::no;
};

// Cancels a running recipe from outside; one that has already ended is left
// as it is. Whoever starts a recipe keeps its run where the work can stop
// mattering before the context goes (a sign-out, a screen that moves on) and
// cancels it there; a run whose context alone bounds the work is dropped in
// so many words, with (void).
class RecipeRun {
public:
    RecipeRun() = default;
    explicit RecipeRun(std::weak_ptr<RecipeGuard> recipe) : m_recipe(std::move(recipe)) {}

    void cancel() const
    {
        if (const std::shared_ptr<RecipeGuard> recipe = m_recipe.lock())
            recipe->cancel();
    }

private:
    std::weak_ptr<RecipeGuard> m_recipe;
};

// The skeleton of work done as a recipe of named steps, one method each,
// where a step waits for an answer (a token, a reply, work on the pool)
// before the next one. The whole contract:
// - The recipe owns itself. `begin` makes it and runs its first step; every
//   step that waits hands on `next(step)` as its callback, which holds the
//   recipe until it is called or dropped. So the recipe lives while one of
//   its steps is pending, and goes once none is.
// - A step handed on through `next` runs only while the recipe goes on:
//   while its context lives and until someone cancels it, through the
//   `RecipeRun` that `begin` gives back. Either way it ends where it stands,
//   without an answer: no later step runs, nothing more is sent, whatever a
//   pending step hears later. Whoever destroyed the context or cancelled
//   knows the work ended; answering them would reach a caller who has gone
//   or who no longer waits.
// - A step that does not wait calls the next one directly; work that runs in
//   slices asks `goesOn()` between them.
// - Steps, `begin` and `cancel()` run on the context's thread.
// `Derived` makes its constructor private and befriends this class.
template <class Derived> class StepRecipe : public RecipeGuard, public std::enable_shared_from_this<Derived> {
public:
    // Makes the recipe from `args` and runs `first` on it.
    template <typename... Args> [[nodiscard]] static RecipeRun begin(void (Derived::*first)(), Args&&... args)
    {
        const std::shared_ptr<Derived> recipe(new Derived(std::forward<Args>(args)...));
        (recipe.get()->*first)();
        return RecipeRun(recipe);
    }

protected:
    using RecipeGuard::RecipeGuard;

    // The callback that runs `step` (a method of `Derived`, or a callable
    // taking `Derived&` first) with what it is called with, while the recipe
    // goes on.
    template <typename Step> auto next(Step step)
    {
        return [self = this->shared_from_this(), step = std::move(step)](auto&&... answer) {
            if (self->goesOn())
                std::invoke(step, *self, std::forward<decltype(answer)>(answer)...);
        };
    }
};
