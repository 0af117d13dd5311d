// The built-in locomotive models' files, as the page asks for them. The build writes the files
// under these names (ui/assets/locomotives), and the view loads them from there.
export const MODEL_FILES = {
  BB67000: '/assets/BB67000-35PAqRgq.glb',
  'EAD-X': '/assets/EAD-X-BPvlFnSO.glb',
  '141-R': '/assets/141-R-DObyo9lD.glb',
} as const;

export type BuiltinModelId = keyof typeof MODEL_FILES;
