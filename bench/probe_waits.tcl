# probe_waits.tcl: how long the windows keep a request waiting while work runs.
#
#   wish bench/probe_waits.tcl FOLDER [SHOW_GRAPHS=1] [HEATMAP_X] [HEATMAP_Y]   # on the display of a running vesiq
#
# Drives a running vesiq through Tk's `send` as a user would, from the start
# window: sets the folder and three channel names and presses Go (loading is
# not measured); unticks "Choose Sample Order" and presses the Experiment
# Details Go; then draws a density heatmap ("None - Heatmap") in the Scatter
# Plot Generator. During both phases it sends one request ("expr 1") every
# 50 ms and notes how long each waits for its answer, from the press until
# the Scatter Plot Generator is there, and until the heatmap's viewer is.
# Prints per phase the number of requests, the worst and the median wait (ms).
# The presses themselves are sent without waiting for them (send -async),
# each as an `after 0` in the program, so that it runs from the event loop as
# a click does rather than inside the handling of a request.

package require Tk
wm withdraw .

set folder [lindex $argv 0]
set show_graphs [expr {[llength $argv] > 1 ? [lindex $argv 1] : 1}]
set xparam [expr {[llength $argv] > 2 ? [lindex $argv 2] : "Area (nm^2)"}]
set yparam [expr {[llength $argv] > 3 ? [lindex $argv 3] : "Number of localizations"}]
set app vesiq

proc now_ms {} { return [expr {[clock microseconds] / 1000.0}] }

# Waits (without sending) until the program has registered its name.
for {set i 0} {$i < 600 && [lsearch -exact [winfo interps] $app] < 0} {incr i} { after 100 }
if {[lsearch -exact [winfo interps] $app] < 0} { puts stderr "no vesiq on this display"; exit 1 }

proc ask {script} { return [send $::app $script] }

# Sends "expr 1" every 50 ms until `done` (a script run in the program)
# returns 1, or `limit_s` seconds pass; returns the waits in ms.
proc probe {done limit_s} {
    set waits {}
    set start [now_ms]
    while {1} {
        set t0 [now_ms]
        send $::app {expr 1}
        lappend waits [expr {[now_ms] - $t0}]
        if {[send $::app $done]} break
        if {[now_ms] - $start > $limit_s * 1000} { puts stderr "gave up after $limit_s s"; break }
        set spent [expr {[now_ms] - $t0}]
        if {$spent < 50} { after [expr {int(50 - $spent)}] }
    }
    return $waits
}

proc report {name waits} {
    set sorted [lsort -real $waits]
    set n [llength $sorted]
    set worst [lindex $sorted end]
    set median [lindex $sorted [expr {$n / 2}]]
    puts [format "%-28s requests %4d  worst %8.1f ms  median %6.1f ms" $name $n $worst $median]
}

# Start window: folder, channels, Go (synchronous: loading is not measured).
ask [list .content.source.path delete 0 end]
ask [list .content.source.path insert 0 $folder]
foreach e {.content.channel0 .content.channel1 .content.channel2} n {CD81 CD63 CD9} {
    catch {ask [list $e delete 0 end]; ask [list $e insert 0 $n]}
}
ask {.content.buttons.go invoke}
set details [ask {lindex [lsort [lsearch -all -inline [winfo children .] .details*]] end}]
if {$details eq ""} { puts stderr "no Experiment Details window"; exit 1 }

# Experiment Details: run directly, no sample order; the viewers of the
# standard figures as SHOW_GRAPHS says.
if {[ask [list set [ask [list $details.content.choose_order cget -variable]]]]} {
    ask [list $details.content.choose_order invoke]
}
if {[ask [list set [ask [list $details.content.show_graphs cget -variable]]]] != $show_graphs} {
    ask [list $details.content.show_graphs invoke]
}
set before [ask {llength [lsearch -all [winfo children .] .scatter*]}]
send -async $app [list after 0 [list $details.content.go invoke]]
report "Go to Scatter Plot Generator" [probe "expr {\[llength \[lsearch -all \[winfo children .] .scatter*]] > $before}" 1800]

# Scatter Plot Generator: a density heatmap.
set scatter [ask {lindex [lsort [lsearch -all -inline [winfo children .] .scatter*]] end}]
ask [list $scatter.content.row0.field set $xparam]
ask [list $scatter.content.row1.field set "None - Heatmap"]
ask [list $scatter.content.row2.field set $yparam]
# Viewers are the toplevels .viewer1, .viewer2, ... (busy windows, named
# after what they cover, do not count).
set viewers_script {llength [lsearch -all -regexp [winfo children .] {^\.viewer[0-9]+$}]}
set viewers [ask $viewers_script]
send -async $app [list after 0 [list $scatter.content.buttons.plot invoke]]
set waits [probe "expr {\[$viewers_script] > $viewers}" 1800]
# The viewer is made before its picture is shown: go on for a second.
set tail_end [expr {[now_ms] + 1000}]
while {[now_ms] < $tail_end} {
    set t0 [now_ms]
    send $app {expr 1}
    lappend waits [expr {[now_ms] - $t0}]
    after 50
}
report "heatmap Plot to its viewer" $waits
puts "status line after the Plot: [ask [list set [ask [list $scatter.content.status.text cget -textvariable]]]]"
exit 0
