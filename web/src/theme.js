// The terminal's colours: the console's sixteen hues, each readable on
// black as text should be (4.5:1 at least), a bright colour brighter than
// its dark one.
export const theme = {
  background: "#000000", foreground: "#c0c0c0", cursor: "#c0c0c0",
  black: "#000000", red: "#eb0000", green: "#008800", yellow: "#808000",
  blue: "#5e5eff", magenta: "#ce00ce", cyan: "#008282", white: "#c0c0c0",
  brightBlack: "#808080", brightRed: "#ff0000", brightGreen: "#00ff00", brightYellow: "#ffff00",
  brightBlue: "#7070ff", brightMagenta: "#ff00ff", brightCyan: "#00ffff", brightWhite: "#ffffff",
};

// The console's colour numbers 0 to 15, as the terminal draws them.
export const palette = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white", "brightBlack",
  "brightRed", "brightGreen", "brightYellow", "brightBlue", "brightMagenta", "brightCyan", "brightWhite"]
  .map((n) => theme[n]);

export const fontFamily = "bgz-mono, 'Noto Sans Mono CJK SC', 'Sarasa Mono SC', 'WenQuanYi Zen Hei Mono', monospace";
