# The counter's known program: 32-bit PowerPC, no C library. It calls
# `measured` as many times as its one argument says (at least 1). Each call
# executes 21 instructions, its callees' included, across every way the
# counter tells a call and a return (the count of each line is beside it):
# a plain call, a call through the count register, the bcl idiom of
# position-independent code (which calls nothing), a conditional return not
# taken at the function's own level and one taken a level deeper, and a tail
# call whose return leaves the function. The call of `leaf` after the loop is
# outside `measured` and not counted.
        .text
        .globl _start
_start:
        lwz     3, 8(1)             # argv[1], in decimal
        li      31, 0
parse:  lbz     5, 0(3)
        cmpwi   5, 0
        beq     parsed
        mulli   31, 31, 10
        addi    5, 5, -48
        add     31, 31, 5
        addi    3, 3, 1
        b       parse
parsed:
again:  bl      measured
        addic.  31, 31, -1
        bne     again
        bl      leaf
        li      0, 1                # exit(0)
        li      3, 0
        sc

        .globl measured
measured:
        mflr    29                  # 1
        bcl     20, 31, 1f          # 1
1:      mflr    30                  # 1
        bl      leaf                # 1 + 2
        lis     9, leaf@ha          # 1
        addi    9, 9, leaf@l        # 1
        mtctr   9                   # 1
        bctrl                       # 1 + 2
        cmpwi   31, 0               # 1
        beqlr                       # 1, not taken: r31 is at least 1
        bl      conditional         # 1 + 2
        mtlr    29                  # 1
        b       tail                # 1 + 2
conditional:
        cmpwi   31, 0
        bnelr                       # taken
        trap
tail:   addi    6, 6, 1
        blr
leaf:   addi    6, 6, 1
        blr
