package com.dizoridizaz.nocturna;

import java.util.ArrayList;
import java.util.List;

/** What the test doubles of the Java side were asked, one line per call. */
public final class CallRecorder {
    private static final List<String> calls = new ArrayList<>();
    private static final List<String> log = new ArrayList<>();

    private CallRecorder() {}

    static synchronized void record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method);
        for (int i = 0; i < args.length; ++i) {
            line.append(i == 0 ? " " : ",");
            line.append(args[i] == null ? "null" : args[i].toString());
        }
        calls.add(line.toString());
    }

    static synchronized void logLine(String line) {
        log.add(line);
    }

    /** The calls since the last take, and forgets them. */
    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    /** The crash-reporter lines since the last take, and forgets them. */
    public static synchronized String[] takeLog() {
        String[] out = log.toArray(new String[0]);
        log.clear();
        return out;
    }
}
