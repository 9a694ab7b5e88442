/*
 * Keeps three stacks of 4x4 matrices in one static object built on first use. kmGLMatrixMode picks
 * the stack that push, pop, load and multiply calls then act on, while kmGLGetMatrix and
 * kmGLStackDepth name theirs and leave that choice alone. Each stack holds at least one matrix at
 * all times, so its top can be read without a check.
 */
#include "matrix.h"

#include <vector>

namespace {

// current points into this object's own array, so a copy would still refer to the original's
// stacks; state therefore hands out a reference.
struct MatrixStacks {
    std::vector<kmMat4> stacks[3];
    kmGLEnum mode = KM_GL_MODELVIEW;
    // The stack of the current mode (every node's visit pushes, multiplies and pops it).
    std::vector<kmMat4>* current = &stacks[0];

    MatrixStacks() { reset(); }
    void reset() {
        kmMat4 identity;
        kmMat4Identity(&identity);
        for (auto& s : stacks) {
            s.clear();
            // Room for 64 levels up front keeps ordinary pushes from reallocating.
            s.reserve(64);
            s.push_back(identity);
        }
        mode = KM_GL_MODELVIEW;
        current = &stacks[0];
    }
    std::vector<kmMat4>& stack(kmGLEnum m) {
        switch (m) {
            case KM_GL_PROJECTION:
                return stacks[1];
            case KM_GL_TEXTURE:
                return stacks[2];
            // An unknown mode falls back to the modelview stack.
            default:
                return stacks[0];
        }
    }
    kmMat4& top() { return current->back(); }
};

// Main thread only, like the rest of the scene graph.
inline __attribute__((always_inline)) MatrixStacks& state() {
    static MatrixStacks s;
    return s;
}

}  // namespace

void kmGLFreeAll(void) {
    state().reset();
}

void kmGLPushMatrix(void) {
    std::vector<kmMat4>& s = *state().current;
    // push_back accepts an element of the same vector, even when it has to grow.
    s.push_back(s.back());
}

void kmGLPopMatrix(void) {
    std::vector<kmMat4>& s = *state().current;
    if (s.size() > 1)
        s.pop_back();
}

void kmGLMatrixMode(kmGLEnum mode) {
    MatrixStacks& st = state();
    st.mode = mode;
    st.current = &st.stack(mode);
}

void kmGLLoadIdentity(void) {
    kmMat4Identity(&state().top());
}

void kmGLLoadMatrix(const kmMat4* pIn) {
    kmMat4Assign(&state().top(), pIn);
}

void kmGLMultMatrix(const kmMat4* pIn) {
    // The new matrix goes on the right, so the latest call applies to a point first: translating
    // by 10 in x and then scaling by 2 takes x = 1 to 12.
    kmMat4Multiply(&state().top(), &state().top(), pIn);
}

void kmGLTranslatef(float x, float y, float z) {
    kmMat4 translation;
    kmMat4Translation(&translation, x, y, z);
    kmGLMultMatrix(&translation);
}

void kmGLRotatef(float angle, float x, float y, float z) {
    kmVec3 axis;
    kmMat4 rotation;
    kmVec3Fill(&axis, x, y, z);
    kmMat4RotationAxisAngle(&rotation, &axis, kmDegreesToRadians(angle));
    kmGLMultMatrix(&rotation);
}

void kmGLScalef(float x, float y, float z) {
    kmMat4 scaling;
    kmMat4Scaling(&scaling, x, y, z);
    kmGLMultMatrix(&scaling);
}

void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut) {
    kmMat4Assign(pOut, &state().stack(mode).back());
}

unsigned int kmGLStackDepth(kmGLEnum mode) {
    return (unsigned int)state().stack(mode).size();
}

// In place: each row reads its four entries before writing them, and no row reads another's.
void kmGLMultAffine(float a, float b, float c, float d, float tx, float ty, float z) {
    kmScalar* m = state().top().mat;
    for (int row = 0; row < 4; ++row) {
        kmScalar c0 = m[row], c1 = m[4 + row], c2 = m[8 + row], c3 = m[12 + row];
        m[row] = a * c0 + b * c1;
        m[4 + row] = c * c0 + d * c1;
        // Column 2 (m[8 + row]) is left alone, because the transform's third column is that of the
        // identity.
        m[12 + row] = tx * c0 + ty * c1 + z * c2 + c3;
    }
}
