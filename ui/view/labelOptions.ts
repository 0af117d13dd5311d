// Which labels the layout view shows over its tracks, and what it shows by default.
export interface LabelOptions {
  trackReference: boolean;
  trackId: boolean;
  ports: boolean;
  paths: boolean;
  speedLimits: boolean;
  realLengths: boolean;
  sculptedRelief: boolean;
  baseboard: boolean;
}

export const DEFAULT_LABEL_OPTIONS: LabelOptions = {
  trackReference: false,
  trackId: false,
  ports: false,
  paths: false,
  speedLimits: true,
  realLengths: true,
  sculptedRelief: false,
  baseboard: true,
};
